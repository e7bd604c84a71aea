#include "core/algorithm_tables.h"

#include "core/lookup_tables.h"

namespace kestrix {

std::bitset<256> FlagsFromHex(const char* hex)
{
    std::bitset<256> flags;
    for (int digit = 0; digit < 64; ++digit) {
        const char c = hex[digit];
        const int value = c >= 'a' ? c - 'a' + 10 : c >= 'A' ? c - 'A' + 10 : c - '0';
        // Digit 0 holds bits 255..252, digit 63 bits 3..0.
        const int lowestBit = 4 * (63 - digit);
        for (int bit = 0; bit < 4; ++bit) {
            flags[static_cast<size_t>(lowestBit + bit)] = ((value >> bit) & 1) != 0;
        }
    }
    return flags;
}

void BuildAlgorithmTables(AlgorithmTables& tables)
{
    tables.angles = AngleScale{512, 256, 128, 1000};
    for (int theta = 0; theta < kAngleSteps; ++theta) {
        tables.sideSteps[static_cast<size_t>(theta)] =
            SideStep{static_cast<int8_t>(kStepCosine[static_cast<size_t>(theta)] * 40 / 10000),
                     static_cast<int8_t>(-(kStepSine[static_cast<size_t>(theta)] * 40 / 10000))};
    }
    for (int previous = 0; previous < kNeighbours; ++previous) {
        for (int code = 0; code < 256; ++code) {
            uint8_t move = 0;
            for (int k = 0; k < kNeighbours; ++k) {
                const int position = (previous + 3 - k + kNeighbours) % kNeighbours;
                if ((code >> position) & 1) {
                    move = static_cast<uint8_t>(position);
                    break;
                }
            }
            tables.nextMove[static_cast<size_t>(previous)][static_cast<size_t>(code)] = move;
        }
    }
    tables.lineFlagsA = FlagsFromHex(kLineFlagsAHex);
    tables.lineFlagsB = FlagsFromHex(kLineFlagsBHex);
    tables.built = true;
}

}  // namespace kestrix
