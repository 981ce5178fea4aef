// scnpreview: a debug picture of a face scene. Every face mesh (the neutral face and each
// target) is drawn as the scene camera sees it, with its eyes and the inner mouth under it,
// its triangles in flat colours by vertex group and their edges darker; then the neutral face
// with each pair of eye variants. One labelled panel per pose, written as a PNG sheet.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "tools/scngen/PngWriter.h"
#include "tools/scngen/ScnProbe.h"
#include "platform/io/DataRootOption.h"

namespace {

using scnprobe::Chunk;

// Panel side in pixels. --panel changes it before any drawing, and Project, DrawPanel and the
// sheet size all read it.
int kPanel = 260;
constexpr int kColumns = 6;

struct Rgb {
    uint8_t r, g, b;
};

class Canvas {
public:
    // Starts all white, with three bytes per pixel in row order, which is the layout EncodePng
    // expects.
    Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * h * 3, 255) {}
    void Set(int x, int y, Rgb c) {
        // Off-canvas writes are dropped, so shapes that lie partly outside can be drawn without
        // checks.
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        uint8_t* p = &px_[(size_t(y) * w_ + x) * 3];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
    void Fill(int x0, int y0, int w, int h, Rgb c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) Set(x, y, c);
    }
    int width() const { return w_; }
    int height() const { return h_; }
    const std::vector<uint8_t>& pixels() const { return px_; }

private:
    int w_, h_;
    std::vector<uint8_t> px_;
};

struct Screen {
    double x, y;
};

// The scene camera: eye (0, 0, -700) looking along +z, field of view 0.785397, the view
// mirrored in x (the subject's right shows on the left).
Screen Project(double x, double y, int ox, int oy) {
    // s is about 2.414, and a point at distance 700 with x = ±290 reaches a panel edge. Example
    // with kPanel 260 and x = 100: px = −0.345, so the screen x is ox + 130 − 44.8 = ox + 85.2.
    // The screen y is inverted because canvas rows grow downward.
    const double s = 1 / std::tan(0.785397 / 2);
    const double px = -x * s / 700, py = y * s / 700;
    return {ox + px * kPanel / 2 + kPanel / 2.0, oy + kPanel - (py * kPanel / 2 + kPanel / 2.0)};
}

// Fills a triangle; `shade` gives the colour at a pixel from the barycentric weights.
template <class Shade>
void FillTriangle(Canvas& c, Screen a, Screen b, Screen d, Shade shade) {
    // The edge functions are divided by this signed area, so the weights are positive inside a
    // triangle of either winding and nothing is culled. Degenerate or non-finite triangles are
    // skipped.
    const double area = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
    if (area == 0 || !std::isfinite(area)) return;
    // only the pixels of the canvas: a corner far outside costs nothing
    const auto clampX = [&](double v) { return int(std::clamp(v, -1.0, double(c.width()))); };
    const auto clampY = [&](double v) { return int(std::clamp(v, -1.0, double(c.height()))); };
    const int x0 = clampX(std::floor(std::min({a.x, b.x, d.x}))), x1 = clampX(std::ceil(std::max({a.x, b.x, d.x})));
    const int y0 = clampY(std::floor(std::min({a.y, b.y, d.y}))), y1 = clampY(std::ceil(std::max({a.y, b.y, d.y})));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Pixels are sampled at their centres and filled when all three weights are at least
            // 0, so pixels exactly on a shared edge are drawn by both triangles.
            const double px = x + 0.5, py = y + 0.5;
            const double w0 = ((b.x - px) * (d.y - py) - (b.y - py) * (d.x - px)) / area;
            const double w1 = ((d.x - px) * (a.y - py) - (d.y - py) * (a.x - px)) / area;
            const double w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            c.Set(x, y, shade(w0, w1, w2));
        }
    }
}

void Line(Canvas& c, Screen a, Screen b, Rgb colour) {
    const double length = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    if (!std::isfinite(length)) return;
    // a line longer than the canvas is drawn with fewer steps: it is off the panel anyway
    const int n = int(std::min(length, double(c.width() + c.height()))) + 1;
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        const double x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
        if (x >= 0 && y >= 0 && x < c.width() && y < c.height()) c.Set(int(x), int(y), colour);
    }
}

// A 3 x 5 pixel font for the labels.
void Text(Canvas& c, int x, int y, const std::string& text, Rgb colour) {
    // Each entry is a character followed by 15 digits in rows of three, top row first. Each set
    // digit becomes a 2 x 2 block, so a glyph is 6 x 10 pixels with an advance of 8. A character
    // missing from the table leaves a blank space.
    static const char* glyphs[] = {
        "A111101111101101", "B110101110101110", "C111100100100111", "D110101101101110", "E111100110100111",
        "F111100110100100", "G111100101101111", "H101101111101101", "I111010010010111", "J001001001101111",
        "K101101110101101", "L100100100100111", "M101111111101101", "N110101101101101", "O111101101101111",
        "P111101111100100", "Q111101101111001", "R111101110101101", "S111100111001111", "T111010010010010",
        "U101101101101111", "V101101101101010", "W101101111111101", "X101101010101101", "Y101101010010010",
        "Z111001010100111", "0111101101101111", "1010110010010111", "2111001111100111", "3111001111001111",
        "4101101111001001", "5111100111001111", "6111100111101111", "7111001001001001", "8111101111101111",
        "9111101111001111", "_000000000000111", "-000000111000000", "+000010111010000", ".000000000000010",
        "x000101010101000", ",000000000010100", "(001010010010001", ")100010010010100"};
    int cx = x;
    for (char ch : text) {
        const char u = char(std::toupper(static_cast<unsigned char>(ch)));
        for (const char* g : glyphs) {
            if (g[0] != u) continue;
            for (int r = 0; r < 5; ++r)
                for (int k = 0; k < 3; ++k)
                    if (g[1 + r * 3 + k] == '1') c.Fill(cx + k * 2, y + r * 2, 2, 2, colour);
        }
        cx += 8;
    }
}

const Rgb kGroupColours[] = {
    {240, 120, 120}, {250, 170, 90},  {250, 220, 90},  {180, 230, 110}, {110, 200, 160}, {110, 170, 230},
    {150, 130, 230}, {140, 90, 60},   {230, 80, 120},  {200, 140, 200},
};
const Rgb kSkin = {235, 205, 180};

// Colour of a face triangle: the first group holding at least two of its corners.
Rgb TriangleColour(const Chunk& normal, const std::array<int32_t, 4>& f) {
    // Groups are checked in scene order, so a triangle on the border of two groups takes the
    // earlier group. A triangle in no group gets kSkin.
    for (size_t g = 0; g < normal.groups.size(); ++g) {
        const auto& flags = normal.groups[g].flags;
        int n = 0;
        // at() throws for a face index past the flags array, and main reports the exception.
        for (int i = 0; i < 3; ++i) n += flags.at(f[i]) != 0;
        if (n >= 2) {
            // L_ and R_ groups share colours; Mouth and Nose get their own
            const std::string& name = normal.groups[g].name;
            if (name == "Mouth") return kGroupColours[8];
            if (name == "Nose") return kGroupColours[9];
            return kGroupColours[(g < 8 ? g : g - 10) % 8];
        }
    }
    return kSkin;
}

void DrawEye(Canvas& c, const Chunk& eye, int ox, int oy) {
    const auto& v = eye.vertices;
    if (v.empty()) return;
    // Vertex 0 serves as the eye centre. Each pixel's colour comes from the distance of its
    // interpolated point in scene units: under 5 is dark, under 13 is blue, and anything else is
    // white.
    const double cx = v[0].x, cy = v[0].y;
    for (const auto& f : eye.faces) {
        const auto& a = v.at(f[0]);
        const auto& b = v.at(f[1]);
        const auto& d = v.at(f[2]);
        FillTriangle(c, Project(a.x, a.y, ox, oy), Project(b.x, b.y, ox, oy), Project(d.x, d.y, ox, oy),
                     [&](double w0, double w1, double w2) {
                         const double x = w0 * a.x + w1 * b.x + w2 * d.x, y = w0 * a.y + w1 * b.y + w2 * d.y;
                         const double r = std::hypot(x - cx, y - cy);
                         return r < 5 ? Rgb{20, 20, 20} : r < 13 ? Rgb{70, 110, 170} : Rgb{250, 250, 250};
                     });
    }
}

void DrawPanel(Canvas& c, int ox, int oy, const std::string& label, const Chunk& normal, const Chunk& face,
               const Chunk& leye, const Chunk& reye) {
    // Draw order matters. The eyes and the mouth go first so the face mesh covers them and they
    // show only through its holes. The edges go after all fills so no later fill hides them.
    c.Fill(ox, oy, kPanel, kPanel, {77, 128, 178});  // the face scene's clear colour
    DrawEye(c, leye, ox, oy);
    DrawEye(c, reye, ox, oy);
    auto pos = [&](int i) { return Project(face.vertices.at(i).x, face.vertices.at(i).y, ox, oy); };
    // the inner mouth (second inner-mouth shape), unlit black
    const int mouth[12] = {100, 107, 109, 58, 56, 54, 44, 52, 51, 50, 105, 106};
    const int mouthTris[10][3] = {{1, 0, 11}, {1, 11, 10}, {1, 10, 2}, {2, 10, 9}, {2, 9, 3},
                                  {3, 9, 8},  {3, 8, 4},   {4, 8, 5},  {5, 8, 7},  {5, 7, 6}};
    for (const auto& t : mouthTris)
        FillTriangle(c, pos(mouth[t[0]]), pos(mouth[t[1]]), pos(mouth[t[2]]),
                     [](double, double, double) { return Rgb{0, 0, 0}; });
    for (const auto& f : face.faces) {
        const Rgb col = TriangleColour(normal, f);
        FillTriangle(c, pos(f[0]), pos(f[1]), pos(f[2]), [&](double, double, double) { return col; });
    }
    for (const auto& f : face.faces) {
        const Rgb col = TriangleColour(normal, f);
        // Example: kSkin (235, 205, 180) gives an edge colour of (129, 112, 99).
        const Rgb edge = {uint8_t(col.r * 0.55), uint8_t(col.g * 0.55), uint8_t(col.b * 0.55)};
        for (int e = 0; e < 3; ++e) Line(c, pos(f[e]), pos(f[(e + 1) % 3]), edge);
    }
    Text(c, ox + 6, oy + 6, label, {255, 255, 255});
}

std::string Lower(std::string s) {
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

}  // namespace

static int Run(int argc, char** argv) {
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "scnpreview: %s\n", e.c_str()), 2;
    // Options are read from the end. --only must come last and --panel just before it, leaving
    // exactly two positional arguments.
    std::vector<std::string> args(argv + 1, argv + argc), only;
    if (args.size() >= 2 && args[args.size() - 2] == "--only") {
        // Splits the last argument on commas, so "Sad,Cry" gives two labels. A trailing comma adds
        // an empty entry.
        for (size_t a = 0, b; a <= args.back().size(); a = b + 1) {
            b = args.back().find(',', a);
            if (b == std::string::npos) b = args.back().size();
            only.push_back(args.back().substr(a, b - a));
        }
        args.resize(args.size() - 2);
    }
    if (args.size() >= 2 && args[args.size() - 2] == "--panel") {
        // atoi returns 0 for text that is not a number, and the clamp then turns that into 64.
        kPanel = std::clamp(std::atoi(args.back().c_str()), 64, 2000);
        args.resize(args.size() - 2);
    }
    if (args.size() != 2 || args[0] == "--help") {
        std::fprintf(args.size() == 1 ? stdout : stderr,
                     "usage: scnpreview SCENE.scn OUT.png [--panel PIXELS] [--only LABEL,LABEL...]\n"
                     "Draws every face pose and eye variant of the scene on one sheet.\n");
        // Exit code 2 means a usage error. Read, parse and write failures return 1.
        return args.size() == 1 ? 0 : 2;
    }
    argv[1] = args[0].data();
    argv[2] = args[1].data();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!platform::io::ReadFileBytes(argv[1], bytes, &error)) {
        std::fprintf(stderr, "scnpreview: cannot read %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    scnprobe::Scene scene;
    if (!scnprobe::Parse(bytes, scene, error)) {
        std::fprintf(stderr, "scnpreview: %s is not a scene: %s\n", argv[1], error.c_str());
        return 1;
    }
    const Chunk* normal = scene.find("normal");
    const Chunk* leye = scene.find("LEye");
    const Chunk* reye = scene.find("REye");
    // The inner mouth uses face indices up to 109, and the face layout has 114 vertices.
    if (!normal || !leye || !reye || normal->vertices.size() < 114) {
        std::fprintf(stderr, "scnpreview: %s has no face \"normal\" with eyes\n", argv[1]);
        return 1;
    }
    struct Pose {
        std::string label;
        const Chunk *face, *leye, *reye;
    };
    std::vector<Pose> poses = {{"normal", normal, leye, reye}};
    // Each type-1 chunk with as many vertices as normal is drawn as a face target. Eye variants
    // are matched by LEye_/REye_ plus the lowercased name, and the label gains " +eyes" when a
    // left variant exists.
    for (const Chunk& c : scene.chunks) {
        if (c.type != 1 || &c == normal || c.vertices.size() != normal->vertices.size()) continue;
        const Chunk* l = scene.find("LEye_" + Lower(c.name));
        const Chunk* r = scene.find("REye_" + Lower(c.name));
        poses.push_back({c.name + (l ? " +eyes" : ""), &c, l ? l : leye, r ? r : reye});
    }
    // Every LEye_ chunk is also shown on the neutral face, paired with its matching REye_ chunk or
    // the default right eye.
    for (const Chunk& c : scene.chunks) {
        if (c.name.rfind("LEye_", 0) != 0) continue;
        const Chunk* r = scene.find("REye_" + c.name.substr(5));
        poses.push_back({"eyes " + c.name.substr(5), normal, &c, r ? r : reye});
    }
    if (!only.empty())
        std::erase_if(poses, [&](const Pose& p) { return std::find(only.begin(), only.end(), p.label) == only.end(); });
    if (poses.empty()) {
        std::fprintf(stderr, "scnpreview: no pose to draw\n");
        return 1;
    }
    // Example: 25 poses give 6 columns and 5 rows, and the last row holds one panel on a white
    // background.
    const int columns = std::min<int>(kColumns, int(poses.size()));
    const int rows = int(poses.size() + columns - 1) / columns;
    Canvas canvas(columns * kPanel, rows * kPanel);
    for (size_t i = 0; i < poses.size(); ++i)
        DrawPanel(canvas, int(i % columns) * kPanel, int(i / columns) * kPanel, poses[i].label, *normal,
                  *poses[i].face, *poses[i].leye, *poses[i].reye);
    const auto png = scngen::EncodePng(canvas.width(), canvas.height(), canvas.pixels());
    if (!platform::io::WriteFileAtomically(argv[2], png, &error)) {
        std::fprintf(stderr, "scnpreview: %s\n", platform::io::AboutFile(argv[2], "cannot write: " + error).c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    // Exceptions such as out_of_range from at() on bad indices are reported with the scene path,
    // and the program exits with 1.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scnpreview: %s: %s\n", argc > 1 ? argv[1] : "", e.what());
        return 1;
    }
}
