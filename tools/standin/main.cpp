// velmora-standin: the catalog server and the account portal on loopback,
// from the sample catalog, for the demo and the end-to-end tests.
//
//   velmora-standin --catalog-port 0 --portal-port 0 --media build/standin-media
//                   [--tls build/standin-cert] [--sample tools/standin/sample_catalog.json]
//                   [--token-lifetime SECONDS] [--verbose] [--request-log FILE]
//                   [--until-stdin-closes]
//
// Port 0 takes a free port. Once both servers listen it writes
//   catalog <address>
//   portal <address>
//   ready
// on standard output, then the "e-mails" it sends (codes, links). --verbose
// adds a line per request there; --request-log writes those lines to FILE
// instead. SIGINT and SIGTERM stop it (and the end of standard input, with
// --until-stdin-closes).

#include "routes.h"

#include <httplib.h>

#include <condition_variable>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#ifndef VELMORA_STANDIN_SAMPLE
#define VELMORA_STANDIN_SAMPLE "sample_catalog.json"
#endif

namespace fs = std::filesystem;
using namespace standin;

namespace {

struct Options {
    int catalogPort = 0;
    int portalPort = 0;
    std::string media;
    std::string tls; // folder with server.pem and server.key; empty: plain HTTP
    std::string sample = VELMORA_STANDIN_SAMPLE;
    long tokenLifetime = 0;
    bool verbose = false;
    std::string requestLog; // a file for the lines of --verbose
    bool untilStdinCloses = false;
};

[[noreturn]] void usage(const std::string& problem)
{
    std::cerr << "velmora-standin: " << problem << "\n"
              << "usage: velmora-standin --catalog-port N --portal-port N --media DIR [--tls DIR]\n"
              << "       [--sample FILE] [--token-lifetime SECONDS] [--verbose] [--request-log FILE]\n"
              << "       [--until-stdin-closes]\n";
    std::exit(2);
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage(arg + " attend une valeur");
            return argv[++i];
        };
        try {
            if (arg == "--catalog-port")
                o.catalogPort = std::stoi(value());
            else if (arg == "--portal-port")
                o.portalPort = std::stoi(value());
            else if (arg == "--media")
                o.media = value();
            else if (arg == "--tls")
                o.tls = value();
            else if (arg == "--sample")
                o.sample = value();
            else if (arg == "--token-lifetime")
                o.tokenLifetime = std::stol(value());
            else if (arg == "--verbose")
                o.verbose = true;
            else if (arg == "--request-log")
                o.requestLog = value();
            else if (arg == "--until-stdin-closes")
                o.untilStdinCloses = true;
            else
                usage("option inconnue " + arg);
        } catch (const std::logic_error&) {
            usage("valeur invalide pour " + arg);
        }
    }
    if (o.media.empty())
        usage("--media manquant");
    return o;
}

std::map<std::string, ClipInfo> readClips(const fs::path& file)
{
    std::map<std::string, ClipInfo> clips;
    std::ifstream in(file);
    if (!in) {
        std::cerr << "velmora-standin: " << file << " absent, pas de chapitres (lancer make_media.sh)\n";
        return clips;
    }
    const auto json = ojson::parse(in);
    for (const auto& [clip, info] : json.at("clips").items()) {
        ClipInfo c;
        c.durationSeconds = info.at("durationSeconds").get<std::int64_t>();
        for (const auto& ch : info.at("chapters"))
            c.chapters.push_back({ch.at("title").get<std::string>(), ch.at("startMs").get<std::int64_t>(),
                ch.at("endMs").get<std::int64_t>(),
                ch.contains("type") ? std::optional(ch.at("type").get<std::string>()) : std::nullopt});
        clips[clip] = c;
    }
    return clips;
}

std::unique_ptr<httplib::Server> makeServer(const Options& o)
{
    std::unique_ptr<httplib::Server> server;
    if (o.tls.empty()) {
        server = std::make_unique<httplib::Server>();
    } else {
        const auto cert = (fs::path(o.tls) / "server.pem").string();
        const auto key = (fs::path(o.tls) / "server.key").string();
        auto tls = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
        if (!tls->is_valid()) {
            std::cerr << "velmora-standin: certificat illisible dans " << o.tls << " (lancer make_cert.sh)\n";
            std::exit(1);
        }
        server = std::move(tls);
    }
    // Clients keep connections open (the video engine, six per host for Qt):
    // enough workers that none waits for another.
    server->new_task_queue = [] { return new httplib::ThreadPool(32); };
    server->set_keep_alive_timeout(5);
    server->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            sendError(res, res.status, res.status == 404 ? "Ressource introuvable." : "Requête refusée.");
    });
    return server;
}

// A line per request, to standard output or to the request log.
class RequestLog {
public:
    explicit RequestLog(std::ofstream file)
        : file_(std::move(file))
    { }

    void attach(httplib::Server& server, const char* name)
    {
        // The path only: stream addresses carry the token in their query.
        server.set_logger([this, name](const httplib::Request& req, const httplib::Response& res) {
            const std::string line = std::string("[") + name + "] " + req.method + " " + req.path + " -> " +
                std::to_string(res.status);
            if (!file_.is_open()) {
                announce(line);
                return;
            }
            const std::lock_guard lock(mutex_);
            file_ << line << '\n' << std::flush;
        });
    }

private:
    std::mutex mutex_;
    std::ofstream file_;
};

std::mutex stopMutex;
std::condition_variable stopSignal;
bool stopRequested = false;

void requestStop()
{
    std::lock_guard lock(stopMutex);
    stopRequested = true;
    stopSignal.notify_all();
}

} // namespace

int main(int argc, char** argv)
{
    const Options o = parse(argc, argv);

    // Signals go to one waiting thread, never to the servers' workers.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ojson sample;
    try {
        std::ifstream in(o.sample);
        if (!in)
            usage("catalogue d’exemple introuvable : " + o.sample);
        sample = ojson::parse(in);
    } catch (const nlohmann::json::exception& e) {
        usage(std::string("catalogue d’exemple illisible : ") + e.what());
    }

    auto catalog = makeServer(o);
    auto portal = makeServer(o);
    const char* host = "127.0.0.1";
    const int catalogPort = o.catalogPort == 0
        ? catalog->bind_to_any_port(host)
        : (catalog->bind_to_port(host, o.catalogPort) ? o.catalogPort : -1);
    const int portalPort = o.portalPort == 0 ? portal->bind_to_any_port(host)
                                             : (portal->bind_to_port(host, o.portalPort) ? o.portalPort : -1);
    if (catalogPort <= 0 || portalPort <= 0) {
        std::cerr << "velmora-standin: port déjà pris\n";
        return 1;
    }
    const std::string scheme = o.tls.empty() ? "http" : "https";
    const std::string catalogBase = scheme + "://" + host + ":" + std::to_string(catalogPort);
    const std::string portalBase = scheme + "://" + host + ":" + std::to_string(portalPort);

    std::unique_ptr<World> world;
    try {
        world = std::make_unique<World>(
            sample, readClips(fs::path(o.media) / "media.json"), catalogBase, Clock::now());
    } catch (const std::exception& e) {
        std::cerr << "velmora-standin: catalogue d’exemple incohérent : " << e.what() << "\n";
        return 1;
    }
    world->portalBase = portalBase;
    if (o.tokenLifetime > 0)
        world->tokenLifetime = std::chrono::seconds(o.tokenLifetime);

    // Streams need the catalog token in their query, as the video engine opens
    // them without headers; pictures, live streams and the trailer are public.
    catalog->set_pre_routing_handler([&world](const httplib::Request& req, httplib::Response& res) {
        if (req.path.rfind("/media/films/", 0) != 0 && req.path.rfind("/media/episodes/", 0) != 0)
            return httplib::Server::HandlerResponse::Unhandled;
        std::lock_guard lock(world->mutex);
        const Account* account =
            authenticate(req, res, *world, Audience::Catalog, req.get_param_value("token"));
        return account ? httplib::Server::HandlerResponse::Unhandled
                       : httplib::Server::HandlerResponse::Handled;
    });
    for (auto* server : {catalog.get(), portal.get()}) {
        server->set_file_extension_and_mimetype_mapping("mkv", "video/x-matroska");
        server->set_file_extension_and_mimetype_mapping("webm", "video/webm");
        server->set_file_extension_and_mimetype_mapping("m3u8", "application/vnd.apple.mpegurl");
        server->set_file_extension_and_mimetype_mapping("ts", "video/mp2t");
        server->set_file_extension_and_mimetype_mapping("jpg", "image/jpeg");
    }
    const fs::path media = fs::path(o.media);
    if (!catalog->set_mount_point("/media", (media / "media").string()) ||
        !catalog->set_mount_point("/images", (media / "images").string()))
        std::cerr << "velmora-standin: médias absents dans " << o.media << " (lancer make_media.sh)\n";

    Router catalogRouter(*catalog, *world, Audience::Catalog);
    addCatalogViewerRoutes(catalogRouter);
    addCatalogAdminRoutes(catalogRouter);
    addCatalogPages(*catalog, *world);
    Router portalRouter(*portal, *world, Audience::Portal);
    addPortalRoutes(portalRouter);
    addControlRoutes(*catalog, *world);
    addControlRoutes(*portal, *world);
    std::optional<RequestLog> requests;
    if (!o.requestLog.empty()) {
        // Kept from one start to the next: each start adds its own line.
        std::ofstream file(o.requestLog, std::ios::app);
        if (!file) {
            std::cerr << "velmora-standin: journal des requêtes impossible à écrire : " << o.requestLog
                      << "\n";
            return 1;
        }
        const std::time_t now = std::time(nullptr);
        file << "--- démarrage du stand-in, " << std::put_time(std::gmtime(&now), "%Y-%m-%d %H:%M:%S UTC")
             << " ---" << std::endl;
        requests.emplace(std::move(file));
    } else if (o.verbose) {
        requests.emplace(std::ofstream());
    }
    if (requests) {
        requests->attach(*catalog, "catalogue");
        requests->attach(*portal, "portail");
    }

    std::thread catalogThread([&] { catalog->listen_after_bind(); });
    std::thread portalThread([&] { portal->listen_after_bind(); });
    while (!catalog->is_running() || !portal->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::cout << "catalog " << catalogBase << "\nportal " << portalBase << "\nready" << std::endl;

    std::thread signalThread([signals] {
        int received = 0;
        sigwait(&signals, &received);
        requestStop();
    });
    signalThread.detach();
    if (o.untilStdinCloses) {
        std::thread stdinThread([] {
            std::string line;
            while (std::getline(std::cin, line)) { }
            requestStop();
        });
        stdinThread.detach();
    }

    {
        std::unique_lock lock(stopMutex);
        stopSignal.wait(lock, [] { return stopRequested; });
    }
    // Workers may sit on kept-alive connections for seconds: the state is in
    // memory only, so nothing is lost by leaving at once.
    catalog->stop();
    portal->stop();
    std::cout.flush();
    std::_Exit(0);
}
