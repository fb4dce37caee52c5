/*
 * Turns the UI draw list into triangles and sends them to OpenGL in one indexed draw call. draw()
 * starts the painter, lets paint() fill it back to front, drops hidden geometry, welds the corners
 * and streams them with their indices into buffers. The GL names, the painter and the welded
 * arrays live in one process-wide struct, which initGl() fills and shutdownGl() resets. Until
 * initGl() has succeeded, draw() returns at once.
 */
#include "platform/render/ui_renderer.h"

#include <set>
#include <vector>

#include "platform/core/world.h"
#include "platform/host/log.h"
#include "platform/render/font.h"
#include "platform/render/gl_util.h"
#include "platform/render/ui_custom_paint.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_events.h"

namespace ll {

namespace {

UiRenderer::OverlayDrawer& drawerSlot() {
    static UiRenderer::OverlayDrawer d;
    return d;
}

// The greying of a non-interactable button above (or on) the object, white when there is none.
Vec4 inheritedTint(SceneObject o) {
    // The nearest disabled button wins, starting with the object itself. An interactable button on
    // the way does not stop the climb, and nested tints are not multiplied together.
    for (SceneObject a = o; a; a = a.parent()) {
        Button* b = a.getComponent<Button>();
        if (b && b->enabled() && !b->interactable) return b->disabledColor;
    }
    return Vec4(1.0f);
}

// Relies on the enumerators running row by row, three to a row: value 5 is column 2, row 1, which
// gives x = 1.0 and y = 0.5.
void alignmentOf(TextAlignment a, float& x, float& y) {
    const int i = static_cast<int>(a);
    x = (i % 3) * 0.5f;
    y = (i / 3) * 0.5f;
}

void paintImage(UiPainter& p, const Image& img, const Rect& r, const Vec4& tint, float unit) {
    const Vec4 color = img.color * tint;
    if (color.a <= 0.0f) return;
    const bool filled = img.type == ImageType::Filled;
    if (filled) {
        const float f = std::clamp(img.fillAmount, 0.0f, 1.0f);
        // Must return before pushClip, because popClip is reached only at the end of the function.
        if (f <= 0.0f) return;
        // The clip shrinks while the picture keeps its full rectangle, so a sprite is cut and not
        // squeezed. Horizontal keeps the low x side; otherwise the high y side stays: height 100
        // at fill 0.25 is clipped to y + 75, height 25.
        if (img.fillMethod == FillMethod::Horizontal) p.pushClip({r.x, r.y, r.width * f, r.height});
        else p.pushClip({r.x, r.y + r.height * (1.0f - f), r.width, r.height * f});
    }
    if (img.sprite.empty()) {
        p.rect(r, color);
    } else if (!p.sprite(img.sprite, r, color, unit)) {
        // Once per image and sprite name, not every frame.
        static std::set<std::pair<uint64_t, std::string>> reported;
        // Index and generation together identify the object, so a later object in the same slot
        // with another generation gets its own report.
        const SceneObject o = img.object();
        const uint64_t key = (static_cast<uint64_t>(o.index()) << 32) | o.generation();
        if (reported.emplace(key, img.sprite).second)
            Log::error("Image on " + img.object().path() + ": no sprite named \"" + img.sprite +
                       "\"; drawn as a plain rectangle");
        p.rect(r, color);
    }
    if (filled) p.popClip();
}

void paintText(UiPainter& p, const TextLabel& t, const Rect& r, const Vec4& tint, float unit) {
    if (t.text().empty()) return;
    float ax = 0.5f, ay = 0.5f;
    alignmentOf(t.alignment, ax, ay);
    p.text(t.text(), r, t.fontSize * unit, t.color * tint, ax, ay, Font::get(t.font));
}

// --- GL ------------------------------------------------------------------------------------------

struct UiGl {
    GLuint program = 0;
    GLint uScreen = -1, uAtlas = -1;
    GLuint vao = 0, atlas = 0;
    gl::StreamBuffer vertices, indices;
    UiPainter painter;
    std::vector<UiVertex> corners;   // this frame's, welded
    std::vector<uint32_t> cornerIndices;
};

UiGl& uiGl() {
    static UiGl g;
    return g;
}

} // namespace

void UiRenderer::setOverlayDrawer(OverlayDrawer drawer) { drawerSlot() = std::move(drawer); }
const UiRenderer::OverlayDrawer& UiRenderer::overlayDrawer() { return drawerSlot(); }

void UiRenderer::paint(UiPainter& p) {
    for (const ui::DrawEntry& e : ui::drawList()) {
        const std::vector<Component*>& comps = e.object.components();
        Image* image = nullptr;
        TextLabel* label = nullptr;
        Button* button = nullptr;
        for (Component* c : comps) {
            // Destroyed components can still be in the list, so they are skipped here; of the
            // rest, the first enabled one of each kind is used.
            if (c->isDestroyed() || !c->enabled()) continue;
            if (!image) image = dynamic_cast<Image*>(c);
            if (!label) label = dynamic_cast<TextLabel*>(c);
            if (!button) button = dynamic_cast<Button*>(c);
        }
        UiCustomPaint* custom = nullptr;
        for (Component* c : comps)
            if (!custom && !c->isDestroyed() && c->enabled()) custom = dynamic_cast<UiCustomPaint*>(c);
        if (!image && !label && !custom) continue;
        const Vec4 inherited = inheritedTint(e.object);
        if (image) {
            // A button tints its own image by state; a disabled one greys everything below it.
            const Vec4 tint = button ? (button->interactable ? button->currentTint() : inherited) : inherited;
            paintImage(p, *image, e.rect, tint, e.scale);
        }
        if (custom) {
            // Its own picture (the minimap), kept inside its rectangle.
            p.pushClip(e.rect);
            custom->paintUi(p, e.rect, e.scale);
            p.popClip();
        }
        // The text takes the inherited tint and not currentTint(), so the state colours of an
        // interactable button change its image but not its caption.
        if (label) paintText(p, *label, e.rect, inherited, e.scale);
    }
    if (drawerSlot()) drawerSlot()(p);
}

bool UiRenderer::initGl(std::string& error) {
    UiGl& g = uiGl();
    g.program = gl::buildProgram("ui", "", gl::kUiVertex, gl::kUiFragment, error);
    if (!g.program) return false;
    g.uScreen = glGetUniformLocation(g.program, "uScreen");
    g.uAtlas = glGetUniformLocation(g.program, "uAtlas");
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    // The enable flags are stored in the vertex array, so once is enough. The matching pointers
    // are set in draw(), since the data starts at a new offset with each write.
    for (GLuint a = 0; a < 6; ++a) glEnableVertexAttribArray(a);
    g.vertices.create(size_t(1) << 20);
    g.indices.create(size_t(1) << 19, GL_ELEMENT_ARRAY_BUFFER);   // belongs to the vertex array
    glBindVertexArray(0);

    glGenTextures(1, &g.atlas);
    glBindTexture(GL_TEXTURE_2D, g.atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSize, GlyphAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 GlyphAtlas::instance().pixels());
    // The default minifying filter expects mipmaps, and with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GlyphAtlas::instance().clearDirty();
    return true;
}

void UiRenderer::shutdownGl() {
    UiGl& g = uiGl();
    if (g.program) glDeleteProgram(g.program);
    g.vertices.destroy();
    g.indices.destroy();
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.atlas) glDeleteTextures(1, &g.atlas);
    // Zeroed names make draw() return early and let initGl() start afresh. The context must still
    // be current for the deletions above.
    g = UiGl();
}

void UiRenderer::draw(int width, int height, size_t* triangles) {
    UiGl& g = uiGl();
    if (!g.program) return;
    g.painter.begin(width, height);
    paint(g.painter);
    // Comes before the count and the weld, so that both see the trimmed geometry.
    g.painter.trimHidden();
    if (triangles) *triangles = g.painter.triangleCount();
    if (g.painter.vertices().empty()) return;
    g.painter.weld(g.corners, g.cornerIndices);
    const auto& verts = g.corners;

    // Text painted this frame may have added glyphs to the atlas.
    GlyphAtlas& atlas = GlyphAtlas::instance();
    // The texture is bound before the dirty test because glTexSubImage2D writes to the bound
    // texture; unit 0 matches the uAtlas value set below.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.atlas);
    if (atlas.dirty()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GlyphAtlas::kSize, GlyphAtlas::kSize, GL_RED, GL_UNSIGNED_BYTE, atlas.pixels());
        atlas.clearDirty();
    }

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so that an opaque target stays opaque: source alpha 0.5 over
    // 1.0 gives 0.5 + 0.5 = 1.0, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.program);
    glUniform2f(g.uScreen, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(g.uAtlas, 0);
    glBindVertexArray(g.vao);
    // The write returns the byte offset of this frame's corners. The pointer calls below record
    // the bound array buffer, so nothing may bind another one in between.
    const size_t base = g.vertices.write(verts.data(), verts.size() * sizeof(UiVertex));
    const GLsizei stride = sizeof(UiVertex);
    auto at = [base](size_t field) { return reinterpret_cast<void*>(base + field); };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(UiVertex, color)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, clip)));
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, mode)));
    glVertexAttribPointer(5, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, box)));
    // Needs the vertex array bound, as that holds the index buffer binding. The attribute pointers
    // already include base, so index 0 is this frame's first corner.
    const size_t first = g.indices.write(g.cornerIndices.data(), g.cornerIndices.size() * sizeof(uint32_t));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g.cornerIndices.size()), GL_UNSIGNED_INT, reinterpret_cast<void*>(first));
    glBindVertexArray(0);
    // Depth testing and culling stay off after this, so a later pass that needs them must enable
    // them itself.
    glDisable(GL_BLEND);
}

} // namespace ll
