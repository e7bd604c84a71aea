// Frames: the state of each instruction being executed. The interpreter never recurses;
// all nesting lives in one growable array where a frame refers to its parent by index.
// Frames above the current one may still be alive: choice points kept for backtracking,
// and the completed frames below them.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace lxra {

// Frame flags.
constexpr int32_t kFrameBacktracking = 1;  // entered while backtracking was allowed
constexpr int32_t kFrameRecoveryMark = 8;  // a sequence marked for recovery (Variable 16)
constexpr int32_t kFrameResynchronizing = 16;
// Entered before the root for the settings it makes ("<SPACE>", "<TOKEN>", "<ATTRS>"):
// its body never runs, and it hands the root's result on unchanged.
constexpr int32_t kFrameSettingsOnly = 32;

// What a child is to the frame that entered it, so that a frame resumed after a child
// (also after backtracking into an earlier child) knows which child completed.
enum class ChildRole : int32_t {
    kBody,                 // the only child, an alternative, a target or a production
    kItem,                 // an item of a sequence or a repeat
    kSeparator,            // a repeat's separator
    kSpaceAfterItem,       // the space symbol after an item (or the root's leading/trailing spaces)
    kSpaceAfterSeparator,  // the space symbol after a repeat's separator
    kStartSymbol,          // the root's start symbol
    kEndOfInput,           // the root's end-of-input check
    kToken,                // the token symbol entered by a literal
};

struct Frame {
    int32_t instr;     // byte-code offset of the instruction
    int32_t op;        // its opcode, read once when entered
    int32_t symbol;    // SymbolRef frames: the resolved symbol (0 unresolved); else 0
    int32_t phase;     // 0 first execution; otherwise resumed after a child
    int32_t pos;       // where the frame starts
    int32_t len;       // characters matched so far / the result
    int32_t node;      // tree node made for the frame, 0 none
    int32_t treeMark;  // number of tree nodes when the frame was entered
    int32_t maxLen;    // longest match allowed from pos
    int32_t index;     // item, iteration or alternative
    int32_t savedLen;  // kept to give back trailing parts (sequences, repeats)
    int32_t savedTree;
    int32_t savedIndex;
    int32_t parent;    // -1 for none
    int32_t flags;     // kFrame...
    int32_t given;     // handed down by the parent: item index (or -1)
    int32_t givenLen;  // second value handed down: the parent's savedLen
    int32_t givenAux;  // third value handed down (a repeat's last item length)
    ChildRole role;
    int32_t settings;     // the snapshot of settings in force for the frame
    int32_t snapshotTop;  // how many snapshots there were once the frame was entered
    long itemData;        // the host's value (SetStackItemData)
};

// One block of frames that doubles from 8192. It never grows beyond kMaxFrames: a grammar
// that nests without end (left recursion) stops with "Max stack exceeded" instead of
// taking all memory.
class FrameStack {
public:
    static constexpr long kInitialCapacity = 8192;
    static constexpr long kMaxFrames = 1L << 20;

    FrameStack() = default;
    ~FrameStack() { std::free(frames_); }
    FrameStack(const FrameStack&) = delete;
    FrameStack& operator=(const FrameStack&) = delete;

    // Room for the first frames; false when memory runs out.
    bool Init();
    // Appends an uninitialised frame; null when the array is full and cannot grow.
    Frame* Push()
    {
        if (count_ == capacity_ && !Grow()) {
            return nullptr;
        }
        Frame* frame = frames_ + count_++;
        if (count_ > highWater_) {
            highWater_ = count_;
        }
        return frame;
    }
    // Keeps frames 0 .. n - 1.
    void Truncate(long n) { count_ = n; }
    void Release();

    long Count() const { return count_; }
    long Capacity() const { return capacity_; }
    // The most frames held at once.
    long HighWater() const { return highWater_; }
    Frame& operator[](long i) { return frames_[i]; }
    const Frame& operator[](long i) const { return frames_[i]; }

private:
    bool Grow();

    Frame* frames_ = nullptr;
    long count_ = 0;
    long capacity_ = 0;
    long highWater_ = 0;
};

}  // namespace lxra
