#pragma once

// Line structure of the program's text files.

#include <string>
#include <string_view>
#include <vector>

// The lines of a text: a line ends at CR LF, at a lone CR or at a lone LF. A line end at the
// very end of the text adds no empty line. The views point into text.
std::vector<std::string_view> SplitLines(std::string_view text);

// Each line followed by CR LF.
std::string JoinLines(const std::vector<std::string> &lines);
