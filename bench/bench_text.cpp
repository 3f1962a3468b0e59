// What laying text out costs: a 400-character dialogue paragraph with colour and size markup,
// laid out again (markup, glyph lookup, wrapping, placement, batching, vertices) and drawn in
// every frame by a "Text" object with an installed font, against drawing the same number of
// textured quads at the same places through the primitive batch. 800 x 600 offscreen through
// EGL; every frame is finished before the clock is read; rounds alternate so both sides see the
// same machine state, over the bench's time. A ratio near 1 means layout does not dominate the
// drawing.
#include <vector>

#include "BenchTiming.h"
#include "app/qrApplication.h"
#include "assets/qrTexture.h"
#include "render/qrDXTexture.h"
#include "render/qrDirectXDevice.h"
#include "render/qrPrimitiveBatch.h"
#include "text/qrSmartText.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// 400 characters shown, with a name in colour, an emphasis in size and colour, and nesting.
const char* const kParagraph =
    "[#ffcc66]Mira:[/] \"You came back after all. I waited by the old lighthouse every evening, "
    "counting the ships until the lamps went out, and every evening I told myself that "
    "[size=1.3][#ff6666]this[/][/] would be the last. The keeper laughed at me, of course. He said the sea "
    "keeps what it takes. But here you are, soaked right to the bone and grinning like a fool. "
    "[#99ccff]Come inside now[/] before the storm finds us again, and tell me everything.\"";

class BenchApp : public qrApplication {
public:
    std::function<void()> draw;
    void OnUpdate(float dt) override { (void)dt; }
    void OnRender() override {
        if (draw) draw();
    }
};

} // namespace

int main() {
    d3d9::EglContextProvider provider;
    if (!InstallContext(provider, "text")) return 1;
    SettledRatio measured;
    unsigned glyphs = 0;
    std::size_t quadCount = 0;
    {
        BenchApp app;
        qrDisplaySettings settings;
        settings.vsync = false;
        if (!app.Init(nullptr, settings, false, false)) {
            std::fprintf(stderr, "bench text: the engine did not start\n");
            return 1;
        }
        app.SetResolution(kWidth, kHeight);

        qrSmartText text;
        text.SetFontSize(20);
        if (!text.SetFont("DejaVu Sans", qrSmartText::kSystemFont)) {
            std::fprintf(stderr, "bench text: no font\n");
            return 1;
        }
        text.SetWrap(true);
        text.SetSizeXY(700, 500);
        text.SetPositionXY(-350, -250);
        text.SetText(kParagraph, true);
        glyphs = text.GetGlyphCount();

        // The floor: one textured quad per drawn glyph, where the text put it.
        std::vector<qrRectF> quads;
        for (const qrGlyph& glyph : text.GetRenderer().GetGlyphs())
            if (glyph.hasImage)
                quads.push_back({glyph.left - 350, glyph.top - 250, glyph.right - 350, glyph.bottom - 250});
        quadCount = quads.size();
        qrTexture sheet("sheet");
        sheet.AttachDeviceTexture(
            qrDirectXDevice::Instance()->CreateTexture(256, 256, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), true);
        qrPrimitiveBatch batch;

        const auto layOutAndDraw = [&] {
            app.draw = [&] {
                text.SetText(kParagraph, true);
                text.Render();
            };
            app.Tick();
            glFinish();
        };
        const auto drawQuads = [&] {
            app.draw = [&] {
                if (!batch.Begin(qrDirectXDevice::Instance()->GetDevice(),
                                 static_cast<unsigned>(quads.size()) * 4))
                    return;
                for (const qrRectF& q : quads)
                    batch.AddTexturedRect({q.left, q.top}, {q.right - q.left, q.bottom - q.top},
                                          sheet.GetDeviceTexture(), {0, 0}, {0.1f, 0.1f},
                                          qrColor(1, 1, 1, 1));
                batch.Draw();
            };
            app.Tick();
            glFinish();
        };
        TimeFrames(layOutAndDraw, 3);
        TimeFrames(drawQuads, 3);
        const bool ok = SettleRatio(
            "text",
            [&](RoundFigures& round) {
                round.player = TimeFrames(layOutAndDraw, 20);
                round.floor = TimeFrames(drawQuads, 20);
                return true;
            },
            RoundLimits{}, measured);
        if (!ok) return 1;
        app.draw = nullptr;
    }
    std::printf("bench text: ratio %.3f (a 400-character paragraph with markup laid out and drawn each frame "
                "against its %zu glyph images as textured quads through the primitive batch, %.3f ms vs %.3f "
                "ms a frame; %.1f glyphs per ms; %s), target ≤ 1.5\n",
                measured.ratio, quadCount, measured.player, measured.floor, glyphs / measured.player,
                measured.Rounds().c_str());
    d3d9::SetContextProvider(nullptr);
    return 0;
}
