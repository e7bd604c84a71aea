#include "filter/thinning.h"

#include <vector>

#include "core/image_view.h"

namespace fenrax {
namespace {

constexpr uint8_t kFullBackground = 200;
constexpr uint8_t kMiddle = 100;

// The neighbourhood of one pixel at one level.
class Level {
public:
    Level(uint8_t* pixel, int32_t width, int v) : p_(pixel), width_(width), v_(v) {}

    bool Ridge(int dx, int dy) const { return p_[dy * width_ + dx] < v_; }
    bool Background(int dx, int dy) const { return p_[dy * width_ + dx] > kFullBackground - v_; }

    // Each test looks from the background side given by its name across the pixel.
    bool LeftTest() const
    {
        return Ridge(1, 0) && (Ridge(1, -1) || Ridge(0, -1) || Ridge(0, 1) || Ridge(1, 1)) &&
               (Ridge(0, -1) || Background(-1, -1)) && (Ridge(0, 1) || Background(-1, 1));
    }
    bool RightTest() const
    {
        return Ridge(-1, 0) && (Ridge(-1, 1) || Ridge(0, 1) || Ridge(0, -1) || Ridge(-1, -1)) &&
               (Ridge(0, 1) || Background(1, 1)) && (Ridge(0, -1) || Background(1, -1));
    }
    bool TopTest() const
    {
        return Ridge(0, 1) && (Ridge(1, 1) || Ridge(1, 0) || Ridge(-1, 0) || Ridge(-1, 1)) &&
               (Ridge(1, 0) || Background(1, -1)) && (Ridge(-1, 0) || Background(-1, -1));
    }
    bool BottomTest() const
    {
        return Ridge(0, -1) && (Ridge(-1, -1) || Ridge(-1, 0) || Ridge(1, 0) || Ridge(1, -1)) &&
               (Ridge(-1, 0) || Background(-1, 1)) && (Ridge(1, 0) || Background(1, 1));
    }

    void Delete() const { *p_ = static_cast<uint8_t>(kFullBackground - v_); }
    void Keep() const { *p_ = static_cast<uint8_t>(v_); }

private:
    uint8_t* p_;
    int32_t width_;
    int v_;
};

}  // namespace

int ThinRidges(std::span<uint8_t> image, const Geometry& g)
{
    const PixelRect region = ProcessingRegion(g);
    if (region.Empty()) {
        return 0;
    }
    const ImageView view(image, g);
    // Only pixels still below the level are looked at: the ridge pixels, by their place in
    // the image in row order, dropping those peeled at each level.
    size_t count = 0;
    for (int32_t y = region.y0; y < region.y1; ++y) {
        const uint8_t* row = view.Row(y);
        for (int32_t x = region.x0; x < region.x1; ++x) {
            count += static_cast<size_t>(row[x] < kMiddle);
        }
    }
    std::vector<uint32_t> ridge(count);
    count = 0;
    for (int32_t y = region.y0; y < region.y1; ++y) {
        const uint8_t* row = view.Row(y);
        for (int32_t x = region.x0; x < region.x1 && count < ridge.size(); ++x) {
            // Without branches: which pixels are ridge is as good as random.
            ridge[count] = static_cast<uint32_t>(view.Index({x, y}));
            count += static_cast<size_t>(row[x] < kMiddle);
        }
    }
    uint8_t* const pixels = image.data();
    int levels = 0;
    for (int v = 1; v <= kLastThinningLevel; ++v) {
        ++levels;
        int peeled = 0;
        // Left and right sides, then top and bottom. A left or top test that fails keeps
        // the pixel for this level; a right or bottom test that fails leaves it for the
        // other pass.
        for (const uint32_t i : ridge) {
            uint8_t* p = pixels + i;
            if (*p >= v) {
                continue;
            }
            const Level at(p, g.paddedWidth, v);
            if (at.Background(-1, 0)) {
                if (at.LeftTest()) {
                    at.Delete();
                    ++peeled;
                } else {
                    at.Keep();
                }
            } else if (at.Background(1, 0) && at.RightTest()) {
                at.Delete();
                ++peeled;
            }
        }
        for (const uint32_t i : ridge) {
            uint8_t* p = pixels + i;
            if (*p >= v) {
                continue;
            }
            const Level at(p, g.paddedWidth, v);
            if (at.Background(0, -1)) {
                if (at.TopTest()) {
                    at.Delete();
                    ++peeled;
                } else {
                    at.Keep();
                }
            } else if (at.Background(0, 1) && at.BottomTest()) {
                at.Delete();
                ++peeled;
            }
        }
        if (peeled == 0) {
            break;
        }
        size_t kept = 0;
        for (const uint32_t i : ridge) {
            ridge[kept] = i;
            kept += static_cast<size_t>(pixels[i] < kMiddle);
        }
        ridge.resize(kept);
    }
    for (int32_t y = region.y0; y < region.y1; ++y) {
        uint8_t* row = view.Row(y);
        for (int32_t x = region.x0; x < region.x1; ++x) {
            row[x] = row[x] < kMiddle ? 1 : 0;
        }
    }
    return levels;
}

}  // namespace fenrax
