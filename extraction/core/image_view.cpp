#include "core/image_view.h"

#include <algorithm>

namespace fenrax {

PixelRect PixelRect::Intersect(const PixelRect& o) const
{
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

PixelRect ProcessingRegion(const Geometry& g)
{
    return {kFrameWidth, kFrameWidth, g.paddedWidth - kFrameWidth, g.paddedHeight - kFrameWidth};
}

}  // namespace fenrax
