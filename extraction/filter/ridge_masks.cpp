#include "filter/ridge_masks.h"

#include <initializer_list>

namespace fenrax {
namespace {

using Masks = std::array<std::array<RidgeMask, kMaskDirections>, kMaskSizes>;

// Directions 0, 1 and 2 of each size as designed; the other five follow by symmetry.
// clang-format off
constexpr int16_t k5Direction0[] = {
    -60, -104, -120, -104, -60,
     35,   61,   70,   61,  35,
     49,   86,  100,   86,  49,
     35,   61,   70,   61,  35,
    -60, -104, -120, -104, -60};
constexpr int16_t k5Direction1[] = {
     10,  -15, -111, -123, -53,
     36,   63,   69,   11, -57,
     43,   77,  100,   77,  43,
    -57,   11,   69,   63,  36,
    -53, -123, -111,  -15,  10};
constexpr int16_t k5Direction2[] = {
      8,   34,   -9, -141, -30,
     34,   71,   71,  -12, -141,
     -9,   71,  100,   71,  -9,
   -141,  -12,   71,   71,  34,
    -30, -141,   -9,   34,   8};

constexpr int16_t k7Direction0[] = {
    -60, -92, -113, -120, -113, -92, -60,
      0,   0,    0,    0,    0,   0,   0,
     35,  54,   66,   70,   66,  54,  35,
     49,  76,   93,  100,   93,  76,  49,
     35,  54,   66,   70,   66,  54,  35,
      0,   0,    0,    0,    0,   0,   0,
    -60, -92, -113, -120, -113, -92, -60};
constexpr int16_t k7Direction1[] = {
      1,   0,  -47, -115, -136, -72,  -10,
     18,  39,   31,   10,  -37, -93, -124,
     39,  67,   74,   71,   47,  18,   -7,
     33,  61,   83,  100,   83,  61,   33,
     -7,  18,   47,   71,   74,  67,   39,
   -124, -93,  -37,   10,   31,  39,   18,
    -10, -72, -136, -115,  -47,   0,    1};
constexpr int16_t k7Direction2[] = {
      0,   18,   22,  -16, -132,  -81,    0,
     18,   54,   58,   35,  -21, -152,  -81,
     22,   58,   86,   75,   41,  -21, -132,
    -16,   35,   75,  100,   75,   35,  -16,
   -132,  -21,   41,   75,   86,   58,   22,
    -81, -152,  -21,   35,   58,   54,   18,
      0,  -81, -132,  -16,   22,   18,    0};

constexpr int16_t k9Direction0[] = {
   -106, -150, -184, -205, -213, -205, -184, -150, -106,
      0,    0,    0,    0,    0,    0,    0,    0,    0,
     35,   49,   61,   68,   70,   68,   61,   50,   35,
     46,   65,   80,   89,   92,   89,   80,   65,   46,
     49,   70,   86,   96,  100,   96,   86,   70,   49,
     46,   65,   80,   89,   92,   89,   80,   65,   46,
     35,   50,   61,   68,   70,   68,   61,   49,   35,
      0,    0,    0,    0,    0,    0,    0,    0,    0,
   -106, -150, -184, -205, -213, -205, -184, -150, -106};
constexpr int16_t k9Direction1[] = {
      0,   11,    3,  -77, -197, -280, -165,  -45,    0,
      6,   40,   49,   36,   15,  -47, -162, -258, -168,
     26,   56,   69,   73,   72,   54,   26,    0,  -84,
     43,   66,   81,   89,   91,   84,   71,   52,   24,
     45,   66,   82,   94,  100,   94,   82,   66,   45,
     24,   52,   71,   84,   91,   89,   81,   66,   43,
    -84,    0,   26,   54,   72,   73,   69,   56,   26,
   -168, -258, -162,  -47,   15,   36,   49,   40,    6,
      0,  -45, -165, -280, -197,  -77,    3,   11,    0};
constexpr int16_t k9Direction2[] = {
      0,    2,   31,   37,    8, -160, -248,  -17,    0,
      2,   37,   56,   61,   52,   11, -185, -268,  -17,
     31,   56,   73,   80,   77,   60,   12, -185, -248,
     37,   61,   80,   92,   92,   83,   60,   11, -160,
      8,   52,   77,   92,  100,   92,   77,   52,    8,
   -160,   11,   60,   83,   92,   92,   80,   61,   37,
   -248, -185,   12,   60,   77,   80,   73,   56,   31,
    -17, -268, -185,   11,   52,   61,   56,   37,    2,
      0,  -17, -248, -160,    8,   37,   31,    2,    0};
// clang-format on

RidgeMask FromRows(int side, const int16_t* rows)
{
    RidgeMask mask;
    mask.side = side;
    for (int k = 0; k < side * side; ++k) {
        mask.weights[static_cast<size_t>(k)] = rows[k];
    }
    return mask;
}

RidgeMask Transposed(const RidgeMask& m)
{
    RidgeMask t = m;
    for (int j = 0; j < m.side; ++j) {
        for (int i = 0; i < m.side; ++i) {
            t.weights[static_cast<size_t>(j * m.side + i)] = static_cast<int16_t>(m.Weight(i, j));
        }
    }
    return t;
}

RidgeMask ColumnsReversed(const RidgeMask& m)
{
    RidgeMask r = m;
    for (int j = 0; j < m.side; ++j) {
        for (int i = 0; i < m.side; ++i) {
            r.weights[static_cast<size_t>(j * m.side + i)] = static_cast<int16_t>(m.Weight(j, m.side - 1 - i));
        }
    }
    return r;
}

struct Correction {
    int row;
    int column;
    int16_t weight;
};

// The vertical masks were tuned on their own: a few entries differ by one unit from the
// transposed horizontal ones.
void Correct(RidgeMask& m, std::initializer_list<Correction> corrections)
{
    for (const Correction& c : corrections) {
        m.weights[static_cast<size_t>(c.row * m.side + c.column)] = c.weight;
    }
}

Masks BuildMasks()
{
    const int sides[kMaskSizes] = {5, 7, 9};
    const int16_t* given[kMaskSizes][3] = {{k5Direction0, k5Direction1, k5Direction2},
                                           {k7Direction0, k7Direction1, k7Direction2},
                                           {k9Direction0, k9Direction1, k9Direction2}};
    Masks masks{};
    for (int s = 0; s < kMaskSizes; ++s) {
        auto& m = masks[static_cast<size_t>(s)];
        m[0] = FromRows(sides[s], given[s][0]);
        m[1] = FromRows(sides[s], given[s][1]);
        m[2] = FromRows(sides[s], given[s][2]);
        m[3] = Transposed(m[1]);
        m[4] = Transposed(m[0]);
        m[5] = ColumnsReversed(m[3]);
        m[6] = ColumnsReversed(m[2]);
        m[7] = ColumnsReversed(m[1]);
    }
    Correct(masks[0][4], {{4, 2, 50}});
    Correct(masks[2][4], {{0, 4, 50}, {7, 6, 50}, {8, 4, 50}, {1, 6, 49}});
    return masks;
}

}  // namespace

const RidgeMask& GetRidgeMask(int sizeIndex, int direction)
{
    static const Masks masks = BuildMasks();
    return masks[static_cast<size_t>(sizeIndex)][static_cast<size_t>(direction)];
}

}  // namespace fenrax
