// Where each character of a line of text lies, for code that breaks long text into lines itself
// and would otherwise measure every prefix on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TCanvas;

// Text laid out as one line in the canvas's font: X gets, per character (UTF-8 sequence), the
// advance up to where it starts, and last the advance of the whole text, in Pango units (1/1024
// pixel), so X has one entry more than the text has characters. False (X empty) when the text
// does not lay out as one left-to-right line of one character per cluster, or is not valid UTF-8.
bool TextCharPositions(TCanvas* Canvas, const std::string& Text, std::vector<int64_t>& X);
// The advance of Text laid out alone in the canvas's font, in Pango units.
int64_t TextWidthUnits(TCanvas* Canvas, const std::string& Text);
// Whether byte B of Text starts a cluster a user sees as one character (where a caret stops and a
// line may break), as Pango finds it from the characters around it; true at the text's ends and,
// for text that is not UTF-8 there, at every byte that does not continue a sequence.
bool TextClusterStart(const std::string& Text, size_t B);
// The width TCanvas::TextWidth gives for text whose advance is Units.
inline int TextWidthFromUnits(int64_t Units) { return static_cast<int>((Units + 1023) / 1024); }
