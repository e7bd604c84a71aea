// Pictures of an extraction for kestrix-extract: the intermediate planes as grey images in
// the image's own orientation, and the minutiae drawn over the image.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/image/images.h"
#include "core/minutia.h"
#include "extract/stage_observer.h"
#include "tools/colour.h"

namespace kestrix::tools {

// Keeps a picture of the planes as the stages leave them, each with a file name.
class StagePictures final : public StageObserver {
public:
    void StageDone(Stage stage, ExtractionBuffers& buffers) override;
    void MinutiaeMerged(int ridgeEndings, int bifurcations) override
    {
        endings_ = ridgeEndings;
        bifurcations_ = bifurcations;
    }

    const std::vector<std::pair<std::string, kit::GreyImage>>& Pictures() const { return pictures_; }
    int RidgeEndings() const { return endings_; }
    int Bifurcations() const { return bifurcations_; }

private:
    std::vector<std::pair<std::string, kit::GreyImage>> pictures_;
    int endings_ = 0;
    int bifurcations_ = 0;
};

inline constexpr int kMinutiaePictureScale = 2;

inline constexpr Colour kEndingColour{230, 40, 40};
inline constexpr Colour kBifurcationColour{30, 110, 240};

// The image at twice its size with each minutia marked where it lies and pointing where its
// direction points: endings as red circles, bifurcations as blue squares.
kit::RgbImage DrawMinutiae(const kit::GreyImage& image, const std::vector<Minutia>& minutiae, int ridgeEndings);

}  // namespace kestrix::tools
