// Draws the program icon (a gold "V" on the night background) in its seven
// sizes into one .ico file, so that the resources build anywhere without an
// image tool. Usage: velmora_make_icon <out.ico>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// In canvas units, with y growing downward; image() scales its pixels to this canvas.
struct Vertex {
    double x;
    double y;
};

// The "V" on a 256 × 256 canvas.
constexpr std::array<Vertex, 7> kShape{
    {{48, 56}, {96, 56}, {128, 168}, {160, 56}, {208, 56}, {148, 208}, {108, 208}}};
// Colours are 0xRRGGBB, so shifts 0, 8 and 16 pick blue, green and red.
constexpr std::uint32_t kBackground = 0x0B0F1A;
constexpr std::uint32_t kFill = 0xE8B54A;
// main pairs images[i] with kSizes[i], so the images must be made in this order.
constexpr std::array<int, 7> kSizes{256, 128, 64, 48, 32, 24, 16};
constexpr int kSamples = 4; // per axis, for smooth edges

// Even-odd test: counts the edges crossed to the right of the point. At y = 100, x = 80 has three
// (near 109, 147 and 191) and is inside; x = 128, in the notch, has two and is outside. An edge
// counts only if its ends lie on different sides of y, which also rules out a division by zero on
// the flat edges.
bool inside(double x, double y)
{
    bool in = false;
    // j trails i by one and starts at the last vertex, so the closing edge is tested too.
    for (std::size_t i = 0, j = kShape.size() - 1; i < kShape.size(); j = i++) {
        const Vertex& a = kShape[i];
        const Vertex& b = kShape[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// Adding 0.5 rounds, because the cast truncates: red halfway from 11 to 232 is 121.5, stored as
// 122.
std::uint8_t mix(std::uint32_t from, std::uint32_t to, int shift, double amount)
{
    const double a = (from >> shift) & 0xFF;
    const double b = (to >> shift) & 0xFF;
    return static_cast<std::uint8_t>(a + (b - a) * amount + 0.5);
}

// Low byte first, as the icon format wants: 0x1234 is written as 34 12.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// One icon image: a 32-bit bottom-up DIB followed by its (empty) AND mask.
std::vector<std::uint8_t> image(int size)
{
    // One bit per pixel, each row padded to four bytes: 16 pixels take 4 bytes, 48 take 8.
    const int maskRow = (size + 31) / 32 * 4;
    std::vector<std::uint8_t> out;
    put32(out, 40); // header size
    put32(out, static_cast<std::uint32_t>(size));
    put32(out, static_cast<std::uint32_t>(size * 2)); // colour and mask stacked
    put16(out, 1); // planes
    put16(out, 32); // bits per pixel
    put32(out, 0); // no compression
    // Pixels plus mask, without the header: 1024 + 64 = 1088 for size 16.
    put32(out, static_cast<std::uint32_t>(size * size * 4 + maskRow * size));
    // The last four header fields, which bring it to the 40 bytes announced.
    for (int i = 0; i < 4; ++i)
        put32(out, 0);
    const double scale = 256.0 / size;
    for (int row = size - 1; row >= 0; --row) {
        for (int col = 0; col < size; ++col) {
            int hits = 0;
            // Samples sit at the centres of a 4 × 4 split of the pixel, at 0.125, 0.375, 0.625 and
            // 0.875. Four hits of 16 mix in a quarter of the gold.
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    hits +=
                        inside((col + (sx + 0.5) / kSamples) * scale, (row + (sy + 0.5) / kSamples) * scale);
            const double amount = static_cast<double>(hits) / (kSamples * kSamples);
            out.push_back(mix(kBackground, kFill, 0, amount));
            out.push_back(mix(kBackground, kFill, 8, amount));
            out.push_back(mix(kBackground, kFill, 16, amount));
            out.push_back(0xFF);
        }
    }
    out.insert(out.end(), static_cast<std::size_t>(maskRow * size), 0);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out.ico>\n", argv[0]);
        return 2;
    }
    std::vector<std::vector<std::uint8_t>> images;
    for (int size : kSizes)
        images.push_back(image(size));

    std::vector<std::uint8_t> file;
    put16(file, 0);
    put16(file, 1); // icon
    put16(file, static_cast<std::uint32_t>(images.size()));
    // The images follow a 6-byte header and a 16-byte entry each, so with seven the first starts
    // at 118. The second starts at 118 + 270,376 = 270,494.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = kSizes[i];
        file.push_back(size >= 256 ? 0 : static_cast<std::uint8_t>(size)); // 0 means 256
        file.push_back(size >= 256 ? 0 : static_cast<std::uint8_t>(size));
        file.push_back(0); // no palette
        file.push_back(0);
        put16(file, 1);
        put16(file, 32);
        put32(file, static_cast<std::uint32_t>(images[i].size()));
        put32(file, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& img : images)
        file.insert(file.end(), img.begin(), img.end());

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Closing flushes what is still buffered, so the test below also catches a write that fails
    // only then.
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
