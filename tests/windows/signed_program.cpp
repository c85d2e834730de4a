// The program the signature tests sign with throw-away certificates.
int main()
{
    return 0;
}
