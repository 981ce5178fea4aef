/*
 * Helpers that build a throwaway program folder on disk for the card settings tests. Put writes
 * exact bytes and creates the parent folders through MakeFolders, and Get and Exists read the
 * results back. MakeCard lays down one complete card. MakeProgramFolder adds to it a model, a
 * script, two tunes and two effects, together with the Music.ini and Effect.ini lists that name
 * them.
 */
#include "CardFixture.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace cardtest {

void MakeFolders(const std::string& path) {
    // Creates each prefix that ends just before a '/', then the whole path, ignoring mkdir errors
    // such as for folders that already exist. For "/t/a/b" it tries "/", "/t", "/t/a" and finally
    // "/t/a/b".
    for (size_t at = 1; at != std::string::npos; at = path.find('/', at + 1)) ::mkdir(path.substr(0, at).c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
}

void Put(const std::string& path, const std::string& text) {
    MakeFolders(path.substr(0, path.rfind('/')));
    // Written in binary mode, so the "\r\n" line ends reach the file byte for byte.
    std::ofstream(path, std::ios::binary) << text;
}

std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void MakeCard(const std::string& root, const std::string& category, const std::string& name, const std::string& skip) {
    const std::string folder = root + "/card/" + category + "/";
    const char* suffixes[] = {".cnt", ".htm", ".jpg", "_pause.jpg", "_pause_d.jpg", "_pause_o.jpg", "_play.jpg",
                              "_play_d.jpg", "_play_o.jpg", "_stop.jpg", "_stop_d.jpg", "_stop_o.jpg", "_r.jpg", "_s.jpg"};
    for (const char* s : suffixes)
        if (skip != s) Put(folder + name + s, std::string("data of ") + name + s);
    if (skip != ".ini")
        Put(folder + name + ".ini", "[CardInfo]\r\nName=\"" + name + "\"\r\nContent=\"" + name + ".cnt\"\r\nHtmlFile=\"" +
                                        name + ".htm\"\r\nImage=\".jpg\"\r\nMusic=\"tune1.mid\"\r\n");
    // The loading picture sits in root itself, not in the category folder, and every call rewrites
    // it unless it is skipped.
    if (skip != "loading.gif") Put(root + "/loading.gif", "GIF89a");
}

void MakeProgramFolder(const std::string& root) {
    MakeCard(root, "cat1", "sunny");
    Put(root + "/tjm/people/a.tjm", "model");
    Put(root + "/tps/hello/a.tps", "script");
    Put(root + "/music/tune1.mid", "MThd1");
    Put(root + "/music/tune2.mid", "MThd2");
    Put(root + "/music/Music.ini",
        "[Main]\r\nMusicCount=4\r\nMusic0=\"None||None\"\r\nMusic1=\"Tune one||tune1.mid\"\r\n"
        "Music2=\"Tune two||tune2.mid\"\r\nMusic3=\"Others||Others\"\r\n");
    Put(root + "/effect/snow.js", "<script>var p='%JP0';</script>");
    Put(root + "/effect/snow.gif", "GIF89a");
    Put(root + "/effect/rain.js", "<script>var p='%JP0', q='%JP1';</script>");
    Put(root + "/effect/drop1.gif", "GIF89a1");
    Put(root + "/effect/drop2.gif", "GIF89a2");
    // EffectPic joins several pictures with "||", and each effect script carries as many %JP marks
    // as its entry lists pictures.
    Put(root + "/effect/Effect.ini",
        "[Main]\r\nEffectCount=3\r\n[Effect0]\r\nEffectName=\"None\"\r\n[Effect1]\r\nEffectName=\"Snow\"\r\n"
        "JSName=\"snow.js\"\r\nEffectPic=\"snow.gif\"\r\n[Effect2]\r\nEffectName=\"Rain\"\r\nJSName=\"rain.js\"\r\n"
        "EffectPic=\"drop1.gif||drop2.gif\"\r\n");
}

}  // namespace cardtest
