// Draws the game's small pictures (coin, star, gear, podium) into data/pictures as PNGs, and the desktop
// icon at the sizes of the icon theme. The art is made from shapes with 4x4 supersampling so the
// edges are smooth at any size the game shows them.
//   make_pictures <output folder>
//   make_pictures --icon <output folder>
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba Hex(unsigned v, float a = 1) {
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, a};
}

// A picture as float colours; layers are painted over each other with their coverage.
class Canvas {
public:
    explicit Canvas(int size) : n_(size), px_(static_cast<size_t>(size * size), Rgba{0, 0, 0, 0}) {}

    // inside(x, y) in picture units (0..size, y down) says whether a point is covered.
    void Paint(const std::function<bool(float, float)>& inside, Rgba c) {
        Paint(inside, [c](float, float) { return c; });
    }

    // The colour may change across the shape (a gradient); it is taken at each pixel's centre.
    void Paint(const std::function<bool(float, float)>& inside,
               const std::function<Rgba(float, float)>& colorAt) {
        for (int y = 0; y < n_; ++y)
            for (int x = 0; x < n_; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4)) ++hits;
                if (!hits) continue;
                const Rgba c = colorAt(x + 0.5f, y + 0.5f);
                float a = c.a * hits / 16.0f;
                Rgba& d = px_[static_cast<size_t>(y * n_ + x)];
                float outA = a + d.a * (1 - a);
                if (outA <= 0) continue;
                d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
                d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
                d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
                d.a = outA;
            }
    }

    bool Save(const std::string& file) const {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n_, n_, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s) return false;
        auto* out = static_cast<unsigned char*>(s->pixels);
        for (int y = 0; y < n_; ++y)
            for (int x = 0; x < n_; ++x) {
                const Rgba& p = px_[static_cast<size_t>(y * n_ + x)];
                unsigned char* q = out + y * s->pitch + x * 4;
                q[0] = static_cast<unsigned char>(std::lround(p.r * 255));
                q[1] = static_cast<unsigned char>(std::lround(p.g * 255));
                q[2] = static_cast<unsigned char>(std::lround(p.b * 255));
                q[3] = static_cast<unsigned char>(std::lround(p.a * 255));
            }
        bool ok = IMG_SavePNG(s, file.c_str()) == 0;
        SDL_FreeSurface(s);
        return ok;
    }

private:
    int n_;
    std::vector<Rgba> px_;
};

auto Disc(float cx, float cy, float r) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
auto Ring(float cx, float cy, float r0, float r1) {
    return [=](float x, float y) {
        float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d >= r0 * r0 && d <= r1 * r1;
    };
}

bool InPolygon(const std::vector<std::pair<float, float>>& p, float x, float y) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].second > y) != (p[j].second > y) &&
            x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second) + p[i].first)
            in = !in;
    return in;
}

std::vector<std::pair<float, float>> StarPoints(float cx, float cy, float outer, float inner) {
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < 10; ++i) {
        float a = -static_cast<float>(M_PI) / 2 + i * static_cast<float>(M_PI) / 5;
        float r = i % 2 ? inner : outer;
        pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    return pts;
}

Canvas Coin() {
    const float n = 128, c = n / 2;
    Canvas k(128);
    k.Paint(Disc(c, c + 3, 60), Hex(0xB87A00)); // rim's lower edge
    k.Paint(Disc(c, c, 60), Hex(0xE09F00));     // rim
    k.Paint(Disc(c, c, 50), Hex(0xFFD23F));     // face
    k.Paint(Ring(c, c, 38, 42), Hex(0xF2B705)); // engraved ring
    auto star = StarPoints(c, c + 2, 26, 11);
    k.Paint([&](float x, float y) { return InPolygon(star, x, y); }, Hex(0xF2B705));
    // Shine: a crescent at the upper left.
    k.Paint([&](float x, float y) { return Disc(c, c, 46)(x, y) && !Disc(c + 9, c + 9, 46)(x, y); },
            Hex(0xFFFFFF, 0.55f));
    return k;
}

Canvas Star() {
    const float c = 64;
    Canvas k(128);
    auto outer = StarPoints(c, c + 4, 62, 27);
    auto face = StarPoints(c, c + 4, 52, 22);
    k.Paint([&](float x, float y) { return InPolygon(outer, x, y); }, Hex(0xE0A800));
    k.Paint([&](float x, float y) { return InPolygon(face, x, y); }, Hex(0xFFD23F));
    k.Paint([&](float x, float y) { return InPolygon(face, x, y) && y < c - 2 && x < c + 6; },
            Hex(0xFFFFFF, 0.35f));
    return k;
}

// White, so the UI tints it.
Canvas Gear() {
    const float c = 64;
    Canvas k(128);
    k.Paint(
        [&](float x, float y) {
            float dx = x - c, dy = y - c;
            float r = std::sqrt(dx * dx + dy * dy);
            float a = std::atan2(dy, dx);
            // Eight teeth: the outline swings between two radii with flat tops.
            float tooth = std::cos(a * 8);
            float edge = tooth > 0.25f ? 58.0f : 46.0f;
            return r <= edge && r >= 20;
        },
        Hex(0xFFFFFF));
    return k;
}

// A podium of three steps, the winner's in the middle; white, so the UI tints it.
Canvas Podium() {
    Canvas k(128);
    auto step = [](float x0, float x1, float top) {
        return [=](float x, float y) { return x >= x0 && x <= x1 && y >= top && y <= 112; };
    };
    k.Paint(step(10, 44, 62), Hex(0xFFFFFF));
    k.Paint(step(47, 81, 34), Hex(0xFFFFFF));
    k.Paint(step(84, 118, 78), Hex(0xFFFFFF));
    return k;
}

Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

auto RoundedSquare(float x0, float y0, float x1, float y1, float r) {
    return [=](float x, float y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        float dx = std::max({x0 + r - x, 0.0f, x - (x1 - r)});
        float dy = std::max({y0 + r - y, 0.0f, y - (y1 - r)});
        return dx * dx + dy * dy <= r * r;
    };
}

// The desktop icon: the runner on the top ground of the square course, a thorn ahead of it, on the
// game's sky. Drawn on a 256-unit grid and scaled, so every size is drawn afresh rather than shrunk.
Canvas Icon(int size) {
    const float k = size / 256.0f;
    Canvas c(size);
    const Rgba skyTop = Hex(0x2A6FCF), skyBottom = Hex(0x7A4FE0);
    c.Paint(RoundedSquare(8 * k, 8 * k, 248 * k, 248 * k, 52 * k),
            [&](float, float y) { return Mix(skyTop, skyBottom, (y / k - 8) / 240); });
    // The course: a ground of the game's dark violet with a lighter top, framed by its white edge.
    c.Paint(RoundedSquare(62 * k, 96 * k, 194 * k, 214 * k, 10 * k), Hex(0x2E2A5C));
    c.Paint(RoundedSquare(62 * k, 96 * k, 194 * k, 116 * k, 10 * k), Hex(0x4A43A0));
    c.Paint(
        [&](float x, float y) {
            return RoundedSquare(56 * k, 90 * k, 200 * k, 220 * k, 14 * k)(x, y) &&
                   !RoundedSquare(62 * k, 96 * k, 194 * k, 214 * k, 10 * k)(x, y);
        },
        Hex(0xFFFFFF));
    // A thorn on the top ground, ahead of the runner.
    const std::vector<std::pair<float, float>> thorn = {
        {150 * k, 90 * k}, {180 * k, 90 * k}, {165 * k, 58 * k}};
    c.Paint([&](float x, float y) { return InPolygon(thorn, x, y); }, Hex(0xFF4F79));
    // The runner in mid-jump: a round body with a darker underside, a white face and an eye.
    const float rx = 100 * k, ry = 52 * k, r = 30 * k;
    c.Paint(Disc(rx, ry + 3 * k, r), Hex(0xC8700A));
    c.Paint(Disc(rx, ry, r), Hex(0xFF9F1C));
    c.Paint(Disc(rx + 12 * k, ry - 4 * k, 12 * k), Hex(0xFFFFFF));
    c.Paint(Disc(rx + 15 * k, ry - 4 * k, 6 * k), Hex(0x2B2D42));
    // Speed lines behind it.
    for (int i = 0; i < 3; ++i) {
        const float y = (40 + i * 12) * k, x1 = (62 - i * 6) * k;
        c.Paint(RoundedSquare(x1 - 26 * k, y - 3 * k, x1, y + 3 * k, 3 * k), Hex(0xFFFFFF, 0.7f));
    }
    return c;
}

bool Write(const Canvas& canvas, const std::string& file) {
    if (!canvas.Save(file)) {
        std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), SDL_GetError());
        return false;
    }
    std::printf("wrote %s\n", file.c_str());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--icon") {
        // make_pictures --icon <folder>: <folder>/<size>x<size>/org.tumbra.Tumbra.png, the folders
        // of the desktop's icon theme.
        std::string dir = argc > 2 ? argv[2] : "apps/tumbra/icons";
        int failures = 0;
        for (int size : {48, 128, 256}) {
            const std::string name = std::to_string(size) + "x" + std::to_string(size);
            if (!Write(Icon(size), dir + "/" + name + "/org.tumbra.Tumbra.png")) ++failures;
        }
        return failures ? 1 : 0;
    }
    std::string dir = argc > 1 ? argv[1] : "data/pictures";
    struct Item {
        const char* name;
        Canvas (*make)();
    };
    const Item items[] = {{"coin", Coin}, {"star", Star}, {"gear", Gear}, {"podium", Podium}};
    int failures = 0;
    for (const Item& it : items)
        if (!Write(it.make(), dir + "/" + it.name + ".png")) ++failures;
    return failures ? 1 : 0;
}
