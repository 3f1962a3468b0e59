// vyl_sample_art: draws the pictures of the sample story.
//
//   vyl_sample_art <folder>
//
// Every picture is computed here (gradients, discs, curves, a little noise from a fixed seed)
// and written as PNG under <folder>/images, so the story's art is part of the project's own
// sources and comes out the same on every build. A file "done" marks a complete run.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba Mix(const Rgba& x, const Rgba& y, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Coverage of a pixel by a shape whose edge lies `distance` pixels away (negative inside):
// one pixel of soft edge keeps curves smooth.
float Cover(float distance) {
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// Coverage of the pixel centred at (x, y) by a rectangle with rounded corners.
float BoxCover(float x, float y, float left, float top, float right, float bottom, float radius) {
    const float dx = std::max({left + radius - x, x - (right - radius), 0.0f});
    const float dy = std::max({top + radius - y, y - (bottom - radius), 0.0f});
    return Cover(std::hypot(dx, dy) - radius);
}

class Picture {
public:
    Picture(int width, int height)
        : width_(width), height_(height), pixels_(width * height, Rgba{0, 0, 0, 0}) {}

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Paints each pixel (of the area, else of the whole picture) with what `colour(x, y)`
    // gives at its centre, over what is there.
    template <class Shader>
    void Paint(Shader colour, float left = 0, float top = 0, float right = 1e9f, float bottom = 1e9f) {
        const int x0 = std::max(0, static_cast<int>(left) - 1), y0 = std::max(0, static_cast<int>(top) - 1);
        const int x1 = std::min(width_, static_cast<int>(right) + 2),
                  y1 = std::min(height_, static_cast<int>(bottom) + 2);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Over(x, y, colour(x + 0.5f, y + 0.5f));
    }

    void Disc(float cx, float cy, float radius, const Rgba& colour) {
        Paint(
            [&](float x, float y) {
                Rgba c = colour;
                c.a *= Cover(std::hypot(x - cx, y - cy) - radius);
                return c;
            },
            cx - radius, cy - radius, cx + radius, cy + radius);
    }

    // A rectangle with rounded corners.
    void Box(float left, float top, float right, float bottom, float radius, const Rgba& colour) {
        Paint(
            [&](float x, float y) {
                Rgba c = colour;
                c.a *= BoxCover(x, y, left, top, right, bottom, radius);
                return c;
            },
            left, top, right, bottom);
    }

    bool Save(const std::filesystem::path& path) const {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(pixels_.size() * 4);
        for (const Rgba& p : pixels_)
            for (float channel : {p.r, p.g, p.b, p.a})
                bytes.push_back(
                    static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)));
        return stbi_write_png(path.c_str(), width_, height_, 4, bytes.data(), width_ * 4) != 0;
    }

private:
    // Source-over blending with straight alpha.
    void Over(int x, int y, const Rgba& src) {
        Rgba& dst = pixels_[y * width_ + x];
        const float a = src.a + dst.a * (1.0f - src.a);
        if (a <= 0.0f) return;
        const auto blend = [&](float s, float d) { return (s * src.a + d * dst.a * (1.0f - src.a)) / a; };
        dst = {blend(src.r, dst.r), blend(src.g, dst.g), blend(src.b, dst.b), a};
    }

    int width_, height_;
    std::vector<Rgba> pixels_;
};

// A fixed pseudo-random sequence, so the stars stay where they are from build to build.
class Noise {
public:
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
    }

private:
    std::uint32_t state_ = 20240518u;
};

constexpr int kWidth = 800;
constexpr int kHeight = 600;

Picture DawnSky() {
    Picture sky(kWidth, kHeight);
    const Rgba top{0.16f, 0.20f, 0.45f, 1}, middle{0.85f, 0.45f, 0.35f, 1}, horizon{1.0f, 0.80f, 0.45f, 1};
    sky.Paint([&](float, float y) {
        const float t = y / kHeight;
        return t < 0.55f ? Mix(top, middle, t / 0.55f) : Mix(middle, horizon, (t - 0.55f) / 0.45f);
    });
    sky.Paint([](float x, float y) {
        const float glow = std::exp(-std::hypot(x - 260.0f, y - 430.0f) / 120.0f);
        return Rgba{1.0f, 0.9f, 0.6f, 0.8f * glow};
    });
    sky.Disc(260, 430, 46, Rgba{1.0f, 0.95f, 0.75f, 1});
    return sky;
}

Picture NightSky() {
    Picture sky(kWidth, kHeight);
    const Rgba top{0.02f, 0.03f, 0.10f, 1}, bottom{0.10f, 0.12f, 0.30f, 1};
    sky.Paint([&](float, float y) { return Mix(top, bottom, y / kHeight); });
    Noise noise;
    for (int i = 0; i < 160; ++i) {
        const float x = noise.Next() * kWidth, y = noise.Next() * kHeight * 0.8f;
        const float size = 0.6f + noise.Next() * 1.2f;
        sky.Disc(x, y, size, Rgba{1.0f, 1.0f, 0.9f, 0.5f + noise.Next() * 0.5f});
    }
    // A crescent: the moon's disc less a disc beside it.
    sky.Paint(
        [](float x, float y) {
            const float moon = Cover(std::hypot(x - 620.0f, y - 120.0f) - 40.0f);
            const float shadow = Cover(std::hypot(x - 640.0f, y - 110.0f) - 36.0f);
            return Rgba{0.95f, 0.95f, 0.85f, moon * (1.0f - shadow)};
        },
        580, 80, 660, 160);
    return sky;
}

// Two ranges of hills over a transparent sky, the nearer darker.
Picture Hills() {
    Picture hills(kWidth, kHeight);
    const auto range = [&](float base, float height, float phase, const Rgba& colour) {
        hills.Paint([&](float x, float y) {
            const float ridge = base - height * (0.6f * std::sin(x / 130.0f + phase) +
                                                 0.4f * std::sin(x / 57.0f + 2.0f * phase));
            Rgba c = colour;
            c.a *= Cover(ridge - y);
            return c;
        });
    };
    range(430, 40, 0.7f, Rgba{0.25f, 0.32f, 0.35f, 1});
    range(500, 30, 2.1f, Rgba{0.12f, 0.20f, 0.16f, 1});
    return hills;
}

// Mira: a figure in a long coat, drawn from discs and boxes.
Picture Mira() {
    Picture mira(220, 400);
    const Rgba coat{0.55f, 0.18f, 0.22f, 1}, skin{0.96f, 0.80f, 0.66f, 1}, hair{0.25f, 0.14f, 0.10f, 1};
    mira.Box(50, 150, 170, 400, 30, coat);
    mira.Box(30, 160, 70, 320, 18, coat);
    mira.Box(150, 160, 190, 320, 18, coat);
    mira.Disc(110, 95, 58, hair);
    mira.Disc(110, 105, 48, skin);
    mira.Box(52, 60, 168, 95, 20, hair);
    mira.Disc(92, 108, 5, Rgba{0.15f, 0.10f, 0.10f, 1});
    mira.Disc(128, 108, 5, Rgba{0.15f, 0.10f, 0.10f, 1});
    mira.Box(98, 130, 122, 134, 2, Rgba{0.70f, 0.35f, 0.35f, 1});
    return mira;
}

Picture Lantern() {
    Picture lantern(96, 128);
    lantern.Paint([](float x, float y) {
        // The glow fades to nothing before the picture's edge.
        const float fade = std::max(0.0f, 1.0f - std::hypot(x - 48.0f, y - 74.0f) / 47.0f);
        return Rgba{1.0f, 0.8f, 0.4f, 0.9f * fade * fade};
    });
    lantern.Box(30, 40, 66, 108, 8, Rgba{1.0f, 0.85f, 0.45f, 0.95f});
    lantern.Box(26, 32, 70, 44, 4, Rgba{0.20f, 0.15f, 0.12f, 1});
    lantern.Box(26, 104, 70, 114, 4, Rgba{0.20f, 0.15f, 0.12f, 1});
    lantern.Box(44, 12, 52, 34, 3, Rgba{0.20f, 0.15f, 0.12f, 1});
    return lantern;
}

// The dialogue panel of the interface layer: dark glass with a light rim.
Picture Panel() {
    Picture panel(760, 140);
    panel.Box(0, 0, 760, 140, 18, Rgba{0.85f, 0.88f, 0.95f, 0.55f});
    panel.Box(3, 3, 757, 137, 15, Rgba{0.05f, 0.07f, 0.15f, 0.85f});
    return panel;
}

// The looks of the interface buttons: a rounded plate with a rim, lighter under the pointer and
// darker while pressed.
Picture Button(const Rgba& rim, const Rgba& face) {
    Picture button(220, 48);
    button.Box(0, 0, 220, 48, 14, rim);
    button.Box(2, 2, 218, 46, 12, face);
    // The sheen stays on the face: outside its rounded corners it would show as pale squares.
    button.Paint(
        [&](float x, float y) {
            return Rgba{1, 1, 1,
                        0.10f * std::max(0.0f, 1.0f - y / 24.0f) * BoxCover(x, y, 2, 2, 218, 46, 12)};
        },
        2, 2, 218, 24);
    return button;
}

// A plain translucent dark tile, stretched to dim whatever lies under a screen.
Picture Shade() {
    Picture shade(4, 4);
    shade.Paint([](float, float) { return Rgba{0.02f, 0.03f, 0.08f, 0.72f}; });
    return shade;
}

// The slider's groove and its knob.
Picture SliderBar() {
    Picture bar(400, 16);
    bar.Box(0, 2, 400, 14, 6, Rgba{0.85f, 0.88f, 0.95f, 0.6f});
    bar.Box(2, 4, 398, 12, 4, Rgba{0.08f, 0.10f, 0.20f, 0.9f});
    return bar;
}

Picture SliderKnob() {
    Picture knob(32, 32);
    knob.Disc(16, 16, 15, Rgba{0.95f, 0.80f, 0.45f, 1});
    knob.Disc(16, 16, 11, Rgba{1.0f, 0.92f, 0.65f, 1});
    return knob;
}

// A five-pointed star, pale gold, centred so it turns about its middle.
Picture Star() {
    Picture star(64, 64);
    star.Paint([](float x, float y) {
        const float dx = x - 32.0f, dy = y - 32.0f;
        const float angle = std::atan2(dy, dx) + 1.5707963f;
        // The outline's radius runs straight from a notch (12) to a point (30) and back.
        const float turn = 5.0f * angle / 6.2831853f;
        const float swing = std::fabs(2.0f * (turn - std::floor(turn)) - 1.0f);
        const float radius = 30.0f - 18.0f * (1.0f - swing);
        return Rgba{1.0f, 0.93f, 0.60f, Cover(std::hypot(dx, dy) - radius)};
    });
    return star;
}

// A soft white halo; the story tints it.
Picture Glow() {
    Picture glow(128, 128);
    glow.Paint([](float x, float y) {
        const float fade = std::max(0.0f, 1.0f - std::hypot(x - 64.0f, y - 64.0f) / 63.0f);
        return Rgba{1, 1, 1, fade * fade};
    });
    return glow;
}

// A band of soft clouds whose left and right edges meet, so it can scroll for ever.
Picture Clouds() {
    Picture clouds(512, 128);
    Noise noise;
    for (int i = 0; i < 28; ++i) {
        const float x = noise.Next() * 512.0f, y = 40.0f + noise.Next() * 50.0f;
        const float radius = 14.0f + noise.Next() * 22.0f;
        // Each puff is drawn again one width to the left and right, which joins the edges.
        for (float shift : {-512.0f, 0.0f, 512.0f})
            clouds.Paint(
                [&](float px, float py) {
                    const float d = std::hypot(px - x - shift, (py - y) * 1.6f) / radius;
                    return Rgba{1.0f, 0.92f, 0.90f, 0.35f * std::max(0.0f, 1.0f - d * d)};
                },
                x + shift - radius, y - radius, x + shift + radius, y + radius);
    }
    return clouds;
}

// The frame of a save slot: a thumbnail well on the left, room for the date and the buttons on
// the right.
Picture Slot() {
    Picture slot(340, 96);
    slot.Box(0, 0, 340, 96, 10, Rgba{0.85f, 0.88f, 0.95f, 0.5f});
    slot.Box(2, 2, 338, 94, 8, Rgba{0.06f, 0.08f, 0.18f, 0.92f});
    slot.Box(8, 8, 96, 74, 4, Rgba{0.0f, 0.0f, 0.0f, 0.8f});
    return slot;
}

// The backing of the options and saved-games screens.
Picture Sheet() {
    Picture sheet(740, 540);
    sheet.Box(0, 0, 740, 540, 22, Rgba{0.85f, 0.88f, 0.95f, 0.55f});
    sheet.Box(3, 3, 737, 537, 19, Rgba{0.05f, 0.07f, 0.15f, 0.96f});
    return sheet;
}

// The mark that tells the reader the story waits for a click: a soft triangle pointing down.
Picture ContinueMark() {
    Picture mark(24, 18);
    mark.Paint([](float x, float y) {
        // Inside where all three edges agree; the nearest edge gives the soft border.
        const float top = 3.0f - y;
        const float left = (y - 3.0f) * 0.8f - (x - 2.0f);
        const float right = (x - 22.0f) + (y - 3.0f) * 0.8f;
        const float edge = std::max({top, left * 0.78f, right * 0.78f});
        return Rgba{1.0f, 0.85f, 0.45f, 0.95f * Cover(edge)};
    });
    return mark;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vyl_sample_art <folder>\n");
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "images";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::pair<const char*, Picture> pictures[] = {
        {"sky-dawn.png", DawnSky()},
        {"sky-night.png", NightSky()},
        {"hills.png", Hills()},
        {"mira.png", Mira()},
        {"lantern.png", Lantern()},
        {"panel.png", Panel()},
        {"button.png", Button(Rgba{0.85f, 0.88f, 0.95f, 0.6f}, Rgba{0.10f, 0.13f, 0.28f, 0.92f})},
        {"button-hover.png", Button(Rgba{1.0f, 0.85f, 0.50f, 0.9f}, Rgba{0.18f, 0.22f, 0.42f, 0.95f})},
        {"button-pressed.png", Button(Rgba{1.0f, 0.85f, 0.50f, 0.9f}, Rgba{0.05f, 0.06f, 0.15f, 0.95f})},
        {"shade.png", Shade()},
        {"slider-bar.png", SliderBar()},
        {"slider-knob.png", SliderKnob()},
        {"star.png", Star()},
        {"glow.png", Glow()},
        {"clouds.png", Clouds()},
        {"slot.png", Slot()},
        {"sheet.png", Sheet()},
        {"continue.png", ContinueMark()},
    };
    for (const auto& [name, picture] : pictures) {
        if (!picture.Save(folder / name)) {
            std::fprintf(stderr, "vyl_sample_art: cannot write %s\n", (folder / name).c_str());
            return 1;
        }
    }
    std::ofstream(std::filesystem::path(argv[1]) / "done") << "sample art drawn\n";
    return 0;
}
