#pragma once
// What the terrain editor's script functions do to the current location. The script binding hands
// over the arguments it got (absent ones as nullopt) and returns the results; each answers nothing
// (nullopt, or an empty text) while no location is current.

#include <optional>
#include <string>
#include <string_view>

// With n: the brush covers about n vertices across (0 .. 5 steps from its centre). The brush's
// width in vertices.
std::optional<int> BrushSize(std::optional<double> n);
// With a name ("circle", "rect", "line_x", "line_z" in any case) that shape; other names change
// nothing. The current shape's name, "unknow" when it has none of the four.
std::optional<std::string> BrushShape(std::optional<std::string_view> name);
// With x: smoothing on unless x is 0. 1 while smoothing is on, else nothing.
std::optional<int> BrushSmooth(std::optional<double> x);
// The texture with the id n becomes the editor's sheet (a grid) or picked texture and its type the
// paint sample; unless selectTool is 0 the texture tool is chosen. An unknown id changes nothing.
// Returns the error the binding raises (n missing), else an empty text.
std::string SetTrnTxrSample(std::optional<double> n, std::optional<double> selectTool);
// With x: the editor on unless x is 0. 1 while the editor is on, else nothing.
std::optional<int> TerrainEnableEditor(std::optional<double> x);
