#pragma once

// The window's drawing kept from one frame to the next, so that a frame redraws only
// where it differs from the last one.
//
// With a software renderer the window's pixels stay from frame to frame, and most of a
// frame (the field, the stands, the score board, the buttons) is what the last frame
// drew. Recording, the painter's calls are kept as a list of operations instead of
// being drawn. At the end of the frame the list is compared with the last frame's: the
// operations common to both, in the same order (a longest common subsequence), draw the
// same pixels; the bounds of the others, the ones gone and the ones new, are the
// changed regions. Only those are drawn again, each clipped to its region, with every
// operation of the frame that touches it, in the frame's order; only those are shown.
//
// A plain copy or fill gives the same pixels whatever clip cuts it. A stretched or
// turned copy and triangles may not (the clip moves where the source is sampled), so a
// region that touches one grows to hold it whole. Regions are merged until none overlap
// (each pixel is drawn once); when they cover most of the view the frame is drawn whole.
//
// Not recording (a renderer whose back buffer is lost at each present, as GL's is, or
// drawing into a texture), the calls go straight to SDL.

#include <SDL.h>
#include <cstdint>
#include <vector>

namespace engine {

class ScreenRecord {
public:
    explicit ScreenRecord(SDL_Renderer* renderer) : renderer_(renderer) {}
    ScreenRecord(const ScreenRecord&) = delete;
    ScreenRecord& operator=(const ScreenRecord&) = delete;

    // Whether the target keeps its pixels between frames, so frames can be drawn in part.
    void setKeepsPixels(bool keeps) { keepsPixels_ = keeps; }
    bool keepsPixels() const { return keepsPixels_; }
    // While held, calls go straight to SDL (drawing into a cached texture, say).
    void pause() { ++paused_; }
    void resume() { --paused_; }
    bool recording() const { return keepsPixels_ && paused_ == 0; }

    // The renderer's draw colour and blend mode, and its clip, as now set.
    void fillRect(const SDL_FRect& rect);
    // The texture's colour and alpha modulation and blend mode, and the clip, as now set.
    void copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst);
    void copyEx(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst, double angle, SDL_RendererFlip flip);
    // Untextured triangles blend by the renderer's draw blend mode, textured ones by the
    // texture's.
    void geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                  int indexCount);

    // Draws what changed since the last frame into a `width` x `height` target (all of
    // it when `whole`, when the size changed or on the first frame) and returns the
    // regions drawn, for the present; none when nothing changed.
    const std::vector<SDL_Rect>& finish(int width, int height, bool whole = false);
    // The next frame is drawn whole (the target lost its pixels).
    void invalidate() { havePrevious_ = false; }

    // The last frame: operations recorded, regions and pixels drawn again.
    std::size_t operations() const { return previous_.ops.size(); }
    std::size_t operationsDrawn() const { return drawnOps_; }
    std::int64_t pixelsDrawn() const { return drawnPixels_; }

    // What one frame drew, in order.
    struct Op {
        enum class Kind : std::uint8_t { Fill, Copy, CopyEx, Geometry };
        Kind kind = Kind::Fill;
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        SDL_Color color{};  // fill colour, or the texture's colour and alpha modulation
        bool clipped = false;
        bool hasSrc = false;
        bool clippable = true;  // the same pixels whatever clip cuts it
        int flip = 0;
        SDL_Rect clip{};
        SDL_Texture* texture = nullptr;
        std::uint64_t textureSerial = 0;  // a texture made at a freed one's address differs
        SDL_Rect src{};
        SDL_FRect dst{};
        double angle = 0;
        std::uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        SDL_Rect bounds{};  // every pixel it can touch, inside its clip
        std::uint64_t hash = 0;
    };

    // The serial SDL_Texture's user data carries for this: given on first sight.
    static std::uint64_t serialOf(SDL_Texture* texture);
    // Its pixels were drawn again: what was drawn from it before differs.
    static void renew(SDL_Texture* texture);

private:
    struct Frame {
        std::vector<Op> ops;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        void clear() { ops.clear(), vertices.clear(), indices.clear(); }
    };
    void record(Op op);
    void currentClip(Op& op) const;
    bool same(const Op& a, const Frame& fa, const Op& b, const Frame& fb) const;
    // False when the frame is better drawn whole.
    bool changedRegions(std::vector<SDL_Rect>& regions, int width, int height) const;
    void draw(const Op& op, const SDL_Rect* region);

    SDL_Renderer* renderer_;
    bool keepsPixels_ = false;
    int paused_ = 0;
    Frame current_, previous_;
    bool havePrevious_ = false;
    int width_ = 0, height_ = 0;
    std::vector<SDL_Rect> drawn_;
    std::size_t drawnOps_ = 0;
    std::int64_t drawnPixels_ = 0;
};

// Pairwise disjoint rectangles covering `rects`: overlapping ones, and near ones whose
// bounding box wastes little, are merged into their bounding box.
void mergeRegions(std::vector<SDL_Rect>& rects);

}  // namespace engine
