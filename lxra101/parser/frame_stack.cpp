#include "parser/frame_stack.h"

#include <type_traits>

namespace lxra {

// Frames are plain values: the block moves with realloc, without copying them one by one.
static_assert(std::is_trivially_copyable_v<Frame>);

bool FrameStack::Init()
{
    Release();
    frames_ = static_cast<Frame*>(std::malloc(kInitialCapacity * sizeof(Frame)));
    capacity_ = frames_ != nullptr ? kInitialCapacity : 0;
    return frames_ != nullptr;
}

bool FrameStack::Grow()
{
    if (capacity_ == 0 || capacity_ >= kMaxFrames) {
        return false;
    }
    const long capacity = capacity_ * 2;
    auto* grown = static_cast<Frame*>(std::realloc(frames_, static_cast<size_t>(capacity) * sizeof(Frame)));
    if (grown == nullptr) {
        return false;
    }
    frames_ = grown;
    capacity_ = capacity;
    return true;
}

void FrameStack::Release()
{
    std::free(frames_);
    frames_ = nullptr;
    count_ = 0;
    capacity_ = 0;
}

}  // namespace lxra
