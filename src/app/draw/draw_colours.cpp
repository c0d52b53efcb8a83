/*
 * Holds shared drawing colours and turns fractions into bytes: 0.5 gives 127.
 */
#include "app/draw/draw_colours.h"

uint32_t vertexColour = 0xFFFFFFFFu;
uint32_t ambientColour = 0;

uint32_t ColourChannel(double value) {
    if (!(value > 0)) return 0;
    if (value > 1) value = 1;
    return static_cast<uint32_t>(value * 255.0);
}
