/*
 * Loads a folder of SVG drawings into atlas pages held by the web page, without blocking while the
 * browser rasterises them. begin() reads the folder and hands each drawing to the page under a job
 * number; poll(), called repeatedly, waits until none is pending and then runs finish(). That
 * collects the pixels, packs them, uploads the pages and replaces images_, which find() searches.
 * Until then the earlier art stays in use.
 */
#include "engine/backend/web/web_art.hpp"

#include <cstdio>
#include <cstdlib>
#include <emscripten.h>
#include <optional>

#include "engine/log.hpp"
#include "engine/sprite/art_packing.hpp"
#include "engine/sprite/svg_folder.hpp"

// clang-format off
EM_JS(void, cricket_art_rasterise, (int job, int index, const char* text, int width, int height), {
  Module.cricketBackend.artRasterise(job, index, UTF8ToString(text), width, height);
});
EM_JS(int, cricket_art_waiting, (int job), { return Module.cricketBackend.artWaiting(job); });
// Copies drawing `index` of the job into `rgba` (width * height * 4 bytes): 1; or 0 and
// the reason in `why` (a string the caller frees).
EM_JS(int, cricket_art_take, (int job, int index, void* rgba, char** why), {
  var reason = Module.cricketBackend.artTake(job, index, rgba);
  if (reason === null) return 1;
  var n = lengthBytesUTF8(reason) + 1, p = _malloc(n);
  stringToUTF8(reason, p, n);
  HEAP32[why >> 2] = p;
  return 0;
});
EM_JS(void, cricket_art_forget, (int job), { Module.cricketBackend.artForget(job); });
EM_JS(int, cricket_art_max_page, (), { return Module.cricketBackend.artMaxPage(); });
EM_JS(void, cricket_art_pages_begin, (), { Module.cricketBackend.artPagesBegin(); });
EM_JS(int, cricket_art_page, (const void* rgba, int width, int height), {
  return Module.cricketBackend.artPage(rgba, width, height) ? 1 : 0;
});
EM_JS(void, cricket_art_pages_end, (), { Module.cricketBackend.artPagesEnd(); });
// clang-format on

namespace engine {

namespace {
double nowMs() { return emscripten_get_now(); }
}  // namespace

// May be called while a job is still running: the old one is forgotten on the page and its list
// dropped, so its drawings can't mix with the new ones.
void WebArt::begin(const std::string& folder, float scale) {
    if (job_) cricket_art_forget(job_);
    job_ = 0;
    jobs_.clear();
    SvgFolder found = readSvgFolder(folder, scale);
    warnings_ = std::move(found.warnings);
    buildScale_ = scale;
    // With earlier art still shown, scale_ keeps describing that art until finish() replaces it.
    if (images_.empty()) scale_ = scale;
    startedMs_ = nowMs();
    if (found.files.empty()) {
        job_ = nextJob_++;  // finishes at the next poll, with nothing in it
        return;
    }
    job_ = nextJob_++;
    for (std::size_t i = 0; i < found.files.size(); ++i) {
        const SvgSource& f = found.files[i];
        // The index sent is the drawing's position in jobs_, by which finish() asks for it again.
        // The text is copied into a JavaScript string during the call, so `found` may go when
        // begin() returns.
        cricket_art_rasterise(job_, static_cast<int>(i), f.text.c_str(), f.width, f.height);
        jobs_.push_back({f.name, f.width, f.height});
    }
}

// True when the art in use was replaced, even by nothing after a failed upload; false while
// waiting, with no job, or when there was nothing to pack.
bool WebArt::poll() {
    if (!job_ || cricket_art_waiting(job_) > 0) return false;
    return finish();
}

bool WebArt::finish() {
    const int job = job_;
    // Cleared first, so a later poll() does not finish the same job twice.
    job_ = 0;
    WebArtStats stats;
    stats.rasteriseMs = nowMs() - startedMs_;
    std::vector<std::pair<std::string, RgbaImage>> images;
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
        // The page writes width * height * 4 bytes into this buffer, so it must have the size that
        // was asked for in begin().
        RgbaImage img = RgbaImage::blank(jobs_[i].width, jobs_[i].height);
        char* why = nullptr;
        if (cricket_art_take(job, static_cast<int>(i), img.rgba.data(), &why)) {
            images.emplace_back(jobs_[i].name, std::move(img));
        } else {
            warnings_.push_back(jobs_[i].name + ".svg " + (why ? why : "does not rasterise"));
            std::free(why);
        }
    }
    cricket_art_forget(job);
    jobs_.clear();
    // Counted before packArt, which takes the images over.
    stats.files = static_cast<int>(images.size());

    double t0 = nowMs();
    std::optional<Atlas> atlas;
    if (!images.empty()) atlas = packArt(std::move(images), cricket_art_max_page(), warnings_);
    stats.packMs = nowMs() - t0;
    // Logged after packing, so that warnings from reading, rasterising and packing come out
    // together.
    for (const std::string& w : warnings_) log::warning("art: " + w + "; left out");
    warnings_.clear();
    if (!atlas) {
        // Nothing new to draw: what was there before stays (or the shapes, the first time).
        if (images_.empty()) log::warning("art: nothing to draw; sprites keep their shapes");
        return false;
    }

    t0 = nowMs();
    // Pages are sent in atlas order between begin and end, because images_ refers to them by
    // index. After the first refusal, && skips the remaining ones.
    cricket_art_pages_begin();
    bool uploaded = true;
    for (const RgbaImage& page : atlas->pages)
        uploaded = uploaded && cricket_art_page(page.rgba.data(), page.width, page.height) != 0;
    cricket_art_pages_end();
    // Pointers handed out by find() end here. The old images go even when the upload failed, since
    // their pages have been replaced; the new generation number tells users of the art that it
    // changed.
    images_.clear();
    ++generation_;
    scale_ = buildScale_;
    if (!uploaded) {
        log::error("art: the page cannot hold the atlas pages; sprites keep their shapes");
        return true;
    }
    for (PackedSprite& s : atlas->sprites) {
        // Wholly transparent: nothing to draw. The packer never turns sprites unless
        // asked, and the page draws them upright.
        if (s.page < 0 || s.rotated) continue;
        // Page and name are copied out first: the braces are evaluated left to right, so `s` would
        // already be moved from when its page was read.
        int page = s.page;
        std::string name = s.name;
        images_.emplace(std::move(name), WebArtImage{std::move(s), page});
    }
    stats.uploadMs = nowMs() - t0;
    stats.pages = static_cast<int>(atlas->pages.size());
    stats.occupancy = atlas->occupancy();
    stats_ = stats;
    char line[200];
    // Occupancy is a fraction, so 0.83 prints as 83%; a line too long for the buffer is cut off,
    // not overrun.
    std::snprintf(line, sizeof line,
                  "art: %d drawings at %.2f px a unit in %d page(s), %.0f%% full: rasterised in %.1f ms, packed in "
                  "%.1f ms, uploaded in %.1f ms",
                  stats.files, static_cast<double>(scale_), stats.pages, stats.occupancy * 100, stats.rasteriseMs,
                  stats.packMs, stats.uploadMs);
    log::info(line);
    return true;
}

// Null for a name without a drawing. The pointer is good until finish() next replaces the images.
const WebArtImage* WebArt::find(std::string_view name) const {
    auto it = images_.find(name);
    return it == images_.end() ? nullptr : &it->second;
}

std::vector<std::string> WebArt::names() const {
    std::vector<std::string> out;
    for (const auto& [name, image] : images_) out.push_back(name);
    return out;
}

}  // namespace engine
