// Fonts and text: heights, DrawText flags, ellipses, prefixes, rotation and backgrounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "support/PixelSupport.h"

namespace {

bool Inside(const TRect& Inner, const TRect& Outer) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right && Inner.Bottom <= Outer.Bottom;
}

}  // namespace

TEST(Fonts, HeightAndSizeFollowTheFontRules) {
  TFont F;
  F.SetSize(8);
  EXPECT_EQ(F.GetHeight(), -11);
  EXPECT_EQ(F.GetSize(), 8);
  F.SetHeight(-16);
  EXPECT_EQ(F.GetSize(), 12);

  TCanvas C;
  C.GetFont()->SetName("Tahoma");
  C.GetFont()->SetHeight(-11);
  Integer Small = C.TextHeight("gh"), SmallW = C.TextWidth("Hello world");
  C.GetFont()->SetHeight(-22);
  EXPECT_GT(C.TextHeight("gh"), Small * 3 / 2);
  EXPECT_GT(C.TextWidth("Hello world"), SmallW * 3 / 2);
  // A positive height is the cell height: the line is about that high.
  C.GetFont()->SetHeight(20);
  EXPECT_NEAR(C.TextHeight("gh"), 20, 2);
  TTextMetric TM;
  ASSERT_TRUE(GetTextMetrics(&C, TM));
  EXPECT_EQ(TM.tmHeight, C.TextHeight("gh"));
  EXPECT_EQ(TM.tmAscent + TM.tmDescent, TM.tmHeight);
  EXPECT_GT(TM.tmAveCharWidth, 0);

  C.GetFont()->SetHeight(-13);
  Integer Plain = C.TextWidth("Bold text");
  C.GetFont()->SetStyle({fsBold});
  EXPECT_GT(C.TextWidth("Bold text"), Plain);
  EXPECT_EQ(C.TextWidth(""), 0);
}

// Metrics are kept per font: each change of face, size or weight must give that font's own.
TEST(Fonts, MetricsFollowEveryFontChange) {
  auto Measure = [](const char* Name, Integer Height, TFontStyles Style) {
    TCanvas C;
    C.GetFont()->SetName(Name);
    C.GetFont()->SetHeight(Height);
    C.GetFont()->SetStyle(Style);
    TTextMetric TM;
    EXPECT_TRUE(GetTextMetrics(&C, TM));
    EXPECT_EQ(TM.tmHeight, C.TextHeight("Wg"));
    EXPECT_EQ(TM.tmMaxCharWidth, std::max(TM.tmAveCharWidth, C.TextWidth("W")));
    EXPECT_EQ(TM.tmWeight, Style.Contains(fsBold) ? FW_BOLD : FW_NORMAL);
    return TM;
  };
  TTextMetric Small = Measure("Tahoma", -11, {});
  TTextMetric Large = Measure("Tahoma", -24, {});
  TTextMetric Bold = Measure("Tahoma", -24, {fsBold});
  TTextMetric Mono = Measure("DejaVu Sans Mono", -11, {});
  EXPECT_GT(Large.tmHeight, Small.tmHeight);
  EXPECT_GT(Large.tmAveCharWidth, Small.tmAveCharWidth);
  EXPECT_GE(Bold.tmAveCharWidth, Large.tmAveCharWidth);
  EXPECT_TRUE(Bold.tmWeight == FW_BOLD && Large.tmWeight == FW_NORMAL);
  EXPECT_NE(Mono.tmAveCharWidth, Small.tmAveCharWidth);
  TTextMetric Again = Measure("Tahoma", -11, {});
  EXPECT_EQ(Again.tmHeight, Small.tmHeight);
  EXPECT_EQ(Again.tmAveCharWidth, Small.tmAveCharWidth);
}

// Assigning a font carries each part of its face into what is drawn and measured, also when the
// target kept what it made for its previous face; the change is announced even when the face stays.
TEST(Fonts, AssignCarriesEveryPartOfTheFaceAndAlwaysTellsOfIt) {
  struct TCase {
    const char* Name;
    void (*Change)(TFont&);
  };
  const TCase Cases[] = {
      {"name", [](TFont& F) { F.SetName("DejaVu Sans Mono"); }},
      {"height", [](TFont& F) { F.SetHeight(-21); }},
      {"style", [](TFont& F) { F.SetStyle({fsBold}); }},
      {"orientation", [](TFont& F) { F.SetOrientation(900); }},
      {"charset", [](TFont& F) { F.SetCharset(2); }},
      {"colour only", [](TFont& F) { F.SetColor(clRed); }},
  };
  // What a canvas draws with: its font's handle and the measures of its text.
  auto Face = [](TCanvas& C) {
    TLogFont L;
    GetObject(C.GetFont()->GetHandle(), L);
    return std::to_string(L.lfHeight) + " " + std::to_string(L.lfWeight) + " " + std::to_string(L.lfEscapement) + " " +
           std::to_string(L.lfCharSet) + " " + L.lfFaceName + " " + std::to_string(C.TextWidth("Wide text")) + " " +
           std::to_string(C.TextHeight("Wg"));
  };
  auto FreshFace = [&](TFont* F) {
    TCanvas C;
    C.GetFont()->Assign(F);
    return Face(C);
  };
  TFont Base;
  Base.SetName("DejaVu Sans");
  Base.SetHeight(-12);
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Name);
    TFont Other;
    Other.Assign(&Base);
    K.Change(Other);
    TCanvas C;
    int Changes = 0;
    C.GetFont()->OnChange = [&](TObject*) { ++Changes; };
    C.GetFont()->Assign(&Base);
    EXPECT_EQ(Face(C), FreshFace(&Base));
    C.GetFont()->Assign(&Other);
    EXPECT_EQ(Face(C), FreshFace(&Other));
    EXPECT_EQ(C.GetFont()->GetColor(), Other.GetColor());
    C.GetFont()->Assign(&Base);
    EXPECT_EQ(Face(C), FreshFace(&Base));
    EXPECT_EQ(Changes, 3);
  }
}

// A tab jumps to the next stop (eight average characters); a text drawn after it has no stops.
TEST(DrawTextTest, TabsStopAtEightAverageCharacters) {
  TBitmap B(400, 40);
  TCanvas* C = B.GetCanvas();
  C->GetFont()->SetName("Tahoma");
  C->GetFont()->SetHeight(-13);
  TTextMetric TM;
  ASSERT_TRUE(GetTextMetrics(C, TM));
  TRect R = Rect(0, 0, 400, 40);
  DrawText(C, "\t|", R, DT_SINGLELINE | DT_EXPANDTABS | DT_NOCLIP);
  TRect Ink = InkBounds(&B, clWhite);
  EXPECT_NEAR(Ink.Left, 8 * TM.tmAveCharWidth, 2);
  TRect Calc = Rect(0, 0, 400, 40);
  DrawText(C, "ab", Calc, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
  EXPECT_EQ(Calc.Width(), C->TextWidth("ab"));
}

TEST(Fonts, HandleRoundTripsALogicalFont) {
  TFont F;
  F.SetName("Arial");
  F.SetHeight(-15);
  F.SetStyle({fsItalic, fsUnderline});
  TLogFont L;
  ASSERT_GT(GetObject(F.GetHandle(), L), 0);
  EXPECT_EQ(L.lfFaceName, "Arial");
  EXPECT_EQ(L.lfHeight, -15);
  L.lfEscapement = 900;
  L.lfWeight = FW_BOLD;
  HFONT H = CreateFontIndirect(L);
  TFont G;
  int Changes = 0;
  G.OnChange = [&](TObject*) { ++Changes; };
  G.SetHandle(H);
  DeleteObject(H);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(G.GetOrientation(), 900);
  EXPECT_TRUE(G.GetStyle().Contains(fsBold));
  EXPECT_TRUE(G.GetStyle().Contains(fsItalic));
  EXPECT_EQ(G.GetHeight(), -15);
}

TEST(DrawTextTest, CalculatedRectEqualsDrawnArea) {
  struct Case {
    const char* Text;
    Cardinal Flags;
    int Width;
  } Cases[] = {
      {"Single line", DT_SINGLELINE, 300},
      {"First line\nSecond, longer line\nThird", 0, 300},
      {"Words that wrap inside a narrow column of text", DT_WORDBREAK, 90},
      {"&File && more", DT_SINGLELINE, 300},
      {"Tab\tstops\there", DT_SINGLELINE | DT_EXPANDTABS, 300},
  };
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Text);
    TBitmap B(320, 200);
    TCanvas* C = B.GetCanvas();
    C->GetFont()->SetName("Tahoma");
    C->GetFont()->SetHeight(-13);
    TRect Calc = Rect(10, 10, 10 + K.Width, 190);
    Integer H = DrawText(C, K.Text, Calc, K.Flags | DT_CALCRECT);
    EXPECT_EQ(H, Calc.Height());
    EXPECT_LE(Calc.Width(), K.Width + ((K.Flags & DT_WORDBREAK) ? 40 : 0));
    // An opaque background paints exactly the boxes of the drawn lines.
    C->GetBrush()->SetColor(clYellow);
    TRect Draw = Rect(10, 10, 10 + K.Width, 190);
    EXPECT_EQ(DrawText(C, K.Text, Draw, K.Flags), H);
    EXPECT_EQ(InkBounds(&B, clWhite), Calc);
  }
}

// A text of many paragraphs measures and draws as its paragraphs stacked one under the other,
// wrapped or not, whatever ends them (CR LF, LF, CR, empty ones between).
TEST(DrawTextTest, ManyParagraphsStackAsEachOnItsOwn) {
  std::vector<std::string> Paras;
  std::string Text;
  const char* Breaks[] = {"\r\n", "\n", "\r", "\r\n\r\n"};
  for (int I = 0; I < 40; ++I) {
    const std::string P = I % 7 == 3 ? std::string()
                                     : "problem " + std::to_string(I) + " " + std::string(static_cast<size_t>(I % 5) * 6, 'w') +
                                           " the folder is missing";
    Paras.push_back(P);
    Text += P;
    if (I + 1 < 40) {
      Text += Breaks[I % 4];
      if (I % 4 == 3) Paras.push_back(std::string());
    }
  }
  for (Cardinal Flags : {Cardinal(0), Cardinal(DT_WORDBREAK), Cardinal(DT_WORDBREAK | DT_CENTER)}) {
    SCOPED_TRACE(Flags);
    TBitmap Whole(200, 3000), Stacked(200, 3000);
    for (TBitmap* B : {&Whole, &Stacked}) {
      B->GetCanvas()->GetFont()->SetName("Tahoma");
      B->GetCanvas()->GetFont()->SetHeight(-13);
      B->GetCanvas()->GetBrush()->SetStyle(bsClear);
    }
    TRect Calc = Rect(0, 0, 150, 0);
    const Integer H = DrawText(Whole.GetCanvas(), Text, Calc, Flags | DT_CALCRECT | DT_NOPREFIX);
    Integer Sum = 0, Widest = 0;
    for (const std::string& P : Paras) {
      TRect One = Rect(0, 0, 150, 0);
      const Integer OneH = DrawText(Stacked.GetCanvas(), P, One, Flags | DT_CALCRECT | DT_NOPREFIX);
      TRect At = Rect(10, 10 + Sum, 160, 10 + Sum + OneH);
      DrawText(Stacked.GetCanvas(), P, At, Flags | DT_NOPREFIX);
      Sum += OneH;
      Widest = std::max(Widest, One.Width());
    }
    EXPECT_EQ(H, Sum);
    EXPECT_EQ(Calc.Height(), Sum);
    EXPECT_EQ(Calc.Width(), Widest);
    TRect At = Rect(10, 10, 160, 10 + H);
    EXPECT_EQ(DrawText(Whole.GetCanvas(), Text, At, Flags | DT_NOPREFIX), H);
    ASSERT_LT(H, 2900);
    int Differ = 0;
    for (int y = 0; y < 3000; ++y) Differ += std::memcmp(Whole.ScanLine(y), Stacked.ScanLine(y), 200 * 4) != 0;
    EXPECT_EQ(Differ, 0);
  }
}

TEST(DrawTextTest, AlignmentFlagsPlaceTheText) {
  TCanvas Measure;
  Integer W = Measure.TextWidth("Mid"), H = Measure.TextHeight("Mid");
  struct Case {
    Cardinal Flags;
    TRect Expected;
  } Cases[] = {
      {DT_SINGLELINE, Bounds(0, 0, W, H)},
      {DT_SINGLELINE | DT_RIGHT, Bounds(200 - W, 0, W, H)},
      {DT_SINGLELINE | DT_CENTER | DT_VCENTER, Bounds((200 - W) / 2, (60 - H) / 2, W, H)},
      {DT_SINGLELINE | DT_BOTTOM, Bounds(0, 60 - H, W, H)},
  };
  for (const Case& K : Cases) {
    TBitmap B(200, 60);
    B.GetCanvas()->GetBrush()->SetColor(clAqua);
    TRect R = Rect(0, 0, 200, 60);
    DrawText(B.GetCanvas(), "Mid", R, K.Flags);
    EXPECT_EQ(InkBounds(&B, clWhite), K.Expected) << K.Flags;
  }
}

TEST(DrawTextTest, EllipsisKeepsTextInsideItsRectangle) {
  const char* Long = "A caption far too long to fit into the small cell it is given";
  TRect Cell = Rect(10, 10, 110, 40);
  // Without clipping or ellipsis the text runs out of the cell...
  TBitmap B1(400, 50);
  B1.GetCanvas()->GetBrush()->SetStyle(bsClear);
  TRect R1 = Cell;
  DrawText(B1.GetCanvas(), Long, R1, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(InkBounds(&B1, clWhite).Right, Cell.Right);
  // ...with an end ellipsis it is shortened to fit, and it still reaches close to the edge.
  for (Cardinal F : {DT_END_ELLIPSIS, DT_PATH_ELLIPSIS}) {
    TBitmap B2(400, 50);
    B2.GetCanvas()->GetBrush()->SetStyle(bsClear);
    TRect R2 = Cell;
    DrawText(B2.GetCanvas(), F == DT_PATH_ELLIPSIS ? "/home/user/projects/very/deep/folder/file.onx" : Long, R2,
             DT_SINGLELINE | DT_NOCLIP | F);
    TRect I = InkBounds(&B2, clWhite);
    EXPECT_TRUE(Inside(I, Cell)) << F;
    EXPECT_GT(I.Right, Cell.Right - 20) << F;
  }
  // Clipped text never leaves its rectangle.
  TBitmap B3(400, 50);
  B3.GetCanvas()->GetBrush()->SetStyle(bsClear);
  TRect R3 = Cell;
  DrawText(B3.GetCanvas(), Long, R3, DT_SINGLELINE);
  EXPECT_TRUE(Inside(InkBounds(&B3, clWhite), Cell));
  // A path ellipsis keeps the file name.
  TCanvas M;
  TRect P = Rect(0, 0, M.TextWidth("file.onx") + M.TextWidth("\xE2\x80\xA6") + 30, 20);
  TBitmap B4(400, 30);
  DrawText(B4.GetCanvas(), "/home/user/projects/file.onx", P, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_CALCRECT);
  EXPECT_LE(P.Width(), M.TextWidth("file.onx") + M.TextWidth("\xE2\x80\xA6") + 30);
  EXPECT_GE(P.Width(), M.TextWidth("file.onx"));
}

// Text that stays well inside its rectangle is drawn without a clip: whether the text lies inside,
// touches an edge or crosses it by a pixel, the picture must be the one the clip gives.
TEST(DrawTextTest, TextAtTheEdgesOfItsRectangleShowsAsClipped) {
  TCanvas M;
  M.GetFont()->SetHeight(-15);
  const char* Text = "Wgjy";
  const Integer W = M.TextWidth(Text), H = M.TextHeight(Text);
  struct TCase {
    const char* Name;
    Cardinal Flags;
    Integer Width, Height;  // of the rectangle, beside the text's own
  };
  std::vector<TCase> Cases;
  for (Integer D = -3; D <= 3; ++D) {
    Cases.push_back({"left, width", DT_SINGLELINE, W + D, H + 8});
    Cases.push_back({"right, width", DT_SINGLELINE | DT_RIGHT, W + D, H + 8});
    Cases.push_back({"centred, both", DT_SINGLELINE | DT_CENTER | DT_VCENTER, W + D, H + D});
    Cases.push_back({"top, height", DT_SINGLELINE, W + 8, H + D});
    Cases.push_back({"bottom, height", DT_SINGLELINE | DT_BOTTOM, W + 8, H + D});
    Cases.push_back({"two lines", DT_WORDBREAK, W + 8, 2 * H + D});
  }
  for (const TCase& K : Cases) {
    SCOPED_TRACE(std::string(K.Name) + " " + std::to_string(K.Width - W) + "," + std::to_string(K.Height - H));
    const TRect Box = Bounds(10, 10, K.Width, K.Height);
    const std::string T = (K.Flags & DT_WORDBREAK) ? std::string(Text) + "\n" + Text : Text;
    TBitmap Drawn(80, 70), Clipped(80, 70);
    for (TBitmap* B : {&Drawn, &Clipped}) {
      B->GetCanvas()->GetFont()->SetHeight(-15);
      B->GetCanvas()->GetBrush()->SetStyle(bsClear);
    }
    TRect R1 = Box, R2 = Box;
    DrawText(Drawn.GetCanvas(), T, R1, K.Flags);
    IntersectClipRect(Clipped.GetCanvas(), Box.Left, Box.Top, Box.Right, Box.Bottom);
    DrawText(Clipped.GetCanvas(), T, R2, K.Flags | DT_NOCLIP);
    int Differ = 0;
    for (int Y = 0; Y < 70; ++Y)
      for (int X = 0; X < 80; ++X) Differ += Drawn.GetCanvas()->GetPixels(X, Y) != Clipped.GetCanvas()->GetPixels(X, Y);
    EXPECT_EQ(Differ, 0);
    EXPECT_NE(InkBounds(&Drawn, clWhite), TRect{});
  }
}

TEST(DrawTextTest, EditControlDropsPartialLinesAndWordBreakWraps) {
  TCanvas M;
  Integer H = M.TextHeight("Ag");
  TRect R = Rect(0, 0, 60, 0);
  DrawText(&M, "one two three four five six seven", R, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GE(R.Height(), 3 * H);
  TBitmap B(100, 100);
  B.GetCanvas()->GetBrush()->SetColor(clYellow);
  TRect Box = Rect(0, 0, 60, H * 2 + H / 2);
  DrawText(B.GetCanvas(), "one two three four five six seven", Box, DT_WORDBREAK | DT_EDITCONTROL);
  EXPECT_EQ(InkBounds(&B, clWhite).Bottom, 2 * H);
}

TEST(DrawTextTest, PrefixUnderlinesUnlessNoPrefix) {
  TCanvas M;
  TRect A = Rect(0, 0, 0, 0), B = A, C = A;
  DrawText(&M, "&File", A, DT_SINGLELINE | DT_CALCRECT);
  DrawText(&M, "File", B, DT_SINGLELINE | DT_CALCRECT);
  DrawText(&M, "&File", C, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(A.Width(), B.Width());
  EXPECT_GT(C.Width(), B.Width());
  // The underline adds ink below the letters.
  TBitmap P1(100, 30), P2(100, 30);
  for (TBitmap* P : {&P1, &P2}) P->GetCanvas()->GetBrush()->SetStyle(bsClear);
  TRect R1 = Rect(0, 0, 100, 30), R2 = R1;
  DrawText(P1.GetCanvas(), "&File", R1, DT_SINGLELINE);
  DrawText(P2.GetCanvas(), "File", R2, DT_SINGLELINE);
  EXPECT_GT(InkBounds(&P1, clWhite).Bottom, InkBounds(&P2, clWhite).Bottom);
}

TEST(TextOutTest, BackgroundModesAndRotation) {
  TBitmap B(200, 200);
  TCanvas* C = B.GetCanvas();
  C->GetBrush()->SetColor(clLime);
  C->TextOut(10, 10, "Opaque");
  TSize S = C->TextExtent("Opaque");
  EXPECT_EQ(InkBounds(&B, clWhite), Bounds(10, 10, S.cx, S.cy));
  EXPECT_EQ(C->GetPixels(10, 10), clLime);

  TBitmap T(200, 200);
  T.GetCanvas()->GetBrush()->SetStyle(bsClear);
  T.GetCanvas()->TextOut(10, 10, "Clear");
  TRect I = InkBounds(&T, clWhite);
  EXPECT_TRUE(Inside(I, Bounds(10, 10, S.cx, S.cy)));
  EXPECT_NE(T.GetCanvas()->GetPixels(I.Left, I.Top), clLime);

  // Rotated by 90 degrees the text runs upward from its start point.
  TBitmap Rot(200, 200);
  Rot.GetCanvas()->GetBrush()->SetStyle(bsClear);
  Rot.GetCanvas()->GetFont()->SetOrientation(900);
  Rot.GetCanvas()->TextOut(50, 150, "Upward text");
  TRect RI = InkBounds(&Rot, clWhite);
  EXPECT_GT(RI.Height(), RI.Width() * 2);
  EXPECT_LE(RI.Bottom, 151);
  EXPECT_GE(RI.Left, 49);

  // DrawText turns with the font too: the line rises from the start of its baseline, and the
  // rectangle still cuts along the text.
  TBitmap DR(200, 200);
  TCanvas* DC = DR.GetCanvas();
  DC->GetBrush()->SetStyle(bsClear);
  TSize US = DC->TextExtent("Upward text");
  DC->GetFont()->SetOrientation(900);
  TRect Line = Bounds(50, 150, 150, US.cy);
  DrawText(DC, "Upward text", -1, &Line, DT_SINGLELINE | DT_BOTTOM);
  TRect DI = InkBounds(&DR, clWhite);
  EXPECT_GT(DI.Height(), DI.Width() * 2);
  EXPECT_NEAR(DI.Height(), US.cx, 4);
  EXPECT_LE(DI.Bottom, 150 + US.cy);
  EXPECT_GE(DI.Left, 50 - US.cy);
  EXPECT_LE(DI.Right, 50 + US.cy);
  TBitmap Short(200, 200);
  Short.GetCanvas()->GetBrush()->SetStyle(bsClear);
  Short.GetCanvas()->GetFont()->SetOrientation(900);
  TRect Narrow = Bounds(50, 150, US.cx / 2, US.cy);
  DrawText(Short.GetCanvas(), "Upward text", -1, &Narrow, DT_SINGLELINE | DT_BOTTOM);
  EXPECT_LE(InkBounds(&Short, clWhite).Height(), US.cx / 2 + 1);

  // TextRect clips and fills its rectangle when the brush is solid.
  TBitmap TR(200, 50);
  TR.GetCanvas()->GetBrush()->SetColor(clYellow);
  TR.GetCanvas()->TextRect(Rect(5, 5, 40, 25), 5, 5, "Clipped long text");
  EXPECT_EQ(InkBounds(&TR, clWhite), Rect(5, 5, 40, 25));
}

TEST(TextOutTest, StrikeOutCrossesTheWholeWord) {
  // A row inside the letters is inked across the word only when the line is drawn.
  auto WidestRow = [](bool Strike, bool UseDrawText) {
    TBitmap B(120, 30);
    TCanvas* C = B.GetCanvas();
    C->GetBrush()->SetStyle(bsClear);
    C->GetFont()->SetHeight(-13);
    if (Strike) C->GetFont()->SetStyle({fsStrikeOut});
    TRect R = Rect(5, 5, 120, 30);
    if (UseDrawText) DrawText(C, "Mmmmm", R, DT_SINGLELINE);
    else C->TextOut(5, 5, "Mmmmm");
    TRect Box = InkBounds(&B, clWhite);
    int Best = 0;
    for (int Y = Box.Top; Y < Box.Bottom; ++Y) {
      int N = 0;
      for (int X = Box.Left; X < Box.Right; ++X) N += C->GetPixels(X, Y) != clWhite;
      Best = std::max(Best, N * 100 / std::max(1, Box.Width()));
    }
    return Best;
  };
  for (bool UseDrawText : {false, true}) {
    SCOPED_TRACE(UseDrawText ? "DrawText" : "TextOut");
    EXPECT_LT(WidestRow(false, UseDrawText), 90);
    EXPECT_GE(WidestRow(true, UseDrawText), 95);
  }
}

// A text far longer than its rectangle is laid out only as far as it can show, and shows the same
// as a text cut well past that point: the head of a left-aligned or wrapped text, the tail of a
// right-aligned line, the middle of a centred one, the first lines of many.
TEST(DrawTextTest, LongTextsLayOutOnlyWhatShows) {
  const std::string Word(20000, 'x');
  std::string Words, Lines;
  while (Words.size() < 20000) Words += "lorem ipsum dolor sit amet ";
  for (int i = 0; Lines.size() < 20000; ++i) Lines += "line " + std::to_string(i) + "\r\n";
  const std::string Tail = Word.substr(0, 2000);
  struct Case {
    const char* Name;
    std::string Text, Same;
    Cardinal Flags;
  } Cases[] = {
      {"left", Words, Words.substr(0, 2000), DT_SINGLELINE},
      {"ellipsis", Words, Words.substr(0, 2000), DT_SINGLELINE | DT_END_ELLIPSIS},
      {"right", Word, Tail, DT_SINGLELINE | DT_RIGHT | DT_VCENTER},
      {"centre", Word, Tail, DT_SINGLELINE | DT_CENTER},
      {"right with ellipsis", Words, Words.substr(0, 2000), DT_SINGLELINE | DT_RIGHT | DT_END_ELLIPSIS},
      {"one word wrapped", Word, Tail, DT_WORDBREAK | DT_EDITCONTROL},
      {"words wrapped", Words, Words.substr(0, 2000), DT_WORDBREAK},
      {"wrapped with ellipsis", Words, Words.substr(0, 2000), DT_WORDBREAK | DT_END_ELLIPSIS},
      {"lines", Lines, Lines.substr(0, 2000), 0},
      {"path", "/" + Word + "/" + Word, "/" + Tail + "/" + Tail, DT_SINGLELINE | DT_PATH_ELLIPSIS},
  };
  for (const Case& K : Cases) {
    TBitmap Long(100, 40), Short(100, 40);
    TRect R1 = Rect(10, 10, 74, 30), R2 = R1;
    TDrawTextParams P1, P2;
    DrawTextEx(Long.GetCanvas(), K.Text, -1, &R1, K.Flags | DT_NOPREFIX, &P1);
    DrawTextEx(Short.GetCanvas(), K.Same, -1, &R2, K.Flags | DT_NOPREFIX, &P2);
    EXPECT_LT(P1.uiLengthDrawn, 1000u) << K.Name;
    EXPECT_EQ(InkBounds(&Long, clWhite), InkBounds(&Short, clWhite)) << K.Name;
    int Differ = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 100; ++x) Differ += Long.GetCanvas()->GetPixels(x, y) != Short.GetCanvas()->GetPixels(x, y);
    EXPECT_EQ(Differ, 0) << K.Name;
  }
  // Measuring still takes the whole text.
  TCanvas M;
  TRect C = Rect(0, 0, 0, 0);
  TDrawTextParams P;
  DrawTextEx(&M, Word.substr(0, 5000), -1, &C, DT_SINGLELINE | DT_CALCRECT, &P);
  EXPECT_EQ(P.uiLengthDrawn, 5000u);
  EXPECT_GT(C.Width(), 5000);
}

// Rectangles and positions at the ends of the integer range (a caller measuring without bound
// passes the largest integer, a scrolled view places text far off): no sum wraps or overflows, a
// measured rectangle is never turned inside out, and text placed nowhere near the canvas leaves
// it blank.
TEST(DrawTextTest, ExtremeRectanglesNeitherOverflowNorWrap) {
  constexpr Integer Max = std::numeric_limits<Integer>::max(), Min = std::numeric_limits<Integer>::min();
  struct TPlace {
    const char* Name;
    TRect R;
    bool Near;  // the text may show on the canvas
  };
  const TPlace Places[] = {
      {"top and bottom near the largest", {0, Max - 5, 60, Max}, false},
      {"top and bottom near the smallest", {0, Min, 60, Min + 5}, false},
      {"left and right near the largest", {Max - 5, 0, Max, 20}, false},
      {"left and right near the smallest", {Min, 0, Min + 5, 20}, false},
      {"far below, reaching the largest", {0, Max / 2, 60, Max}, false},
      {"without bound", {0, 0, Max, Max}, true},
      {"the whole range", {Min, Min, Max, Max}, true},
      {"turned inside out", {Max, Max, Min, Min}, true},  // a box is taken either way round
  };
  const Cardinal Flags[] = {DT_SINGLELINE,
                            DT_SINGLELINE | DT_VCENTER | DT_CENTER,
                            DT_SINGLELINE | DT_BOTTOM | DT_RIGHT,
                            DT_WORDBREAK,
                            DT_WORDBREAK | DT_EDITCONTROL,
                            DT_WORDBREAK | DT_END_ELLIPSIS,
                            DT_SINGLELINE | DT_PATH_ELLIPSIS,
                            DT_NOCLIP | DT_EXPANDTABS};
  TDrawTextParams Params[3];
  Params[1].iTabLength = Max, Params[1].iLeftMargin = Max, Params[1].iRightMargin = Max;
  Params[2].iLeftMargin = Min, Params[2].iRightMargin = Min;
  const std::string Text = "Some &text\tto wrap over lines\nand /a/path.onx";
  for (Integer Orientation : {0, 900})
    for (const TPlace& Pl : Places) {
      SCOPED_TRACE(std::string(Pl.Name) + (Orientation ? ", turned" : ""));
      for (Cardinal F : Flags)
        for (TDrawTextParams& P : Params) {
          SCOPED_TRACE(testing::Message() << "flags " << F << ", margins " << P.iLeftMargin);
          TBitmap B(60, 20);
          TCanvas* C = B.GetCanvas();
          C->GetFont()->SetOrientation(Orientation);
          C->GetBrush()->SetColor(clYellow);
          TRect Calc = Pl.R;
          const Integer H = DrawTextEx(C, Text, -1, &Calc, F | DT_CALCRECT, &P);
          EXPECT_GE(H, 0);
          EXPECT_EQ(Calc.TopLeft(), Pl.R.TopLeft());
          if (P.iLeftMargin >= 0) { EXPECT_GE(Calc.Right, Calc.Left); }
          EXPECT_GE(Calc.Bottom, Calc.Top);
          if (Calc.Bottom != Max) { EXPECT_EQ(int64_t(Calc.Bottom) - Calc.Top, H); }
          TRect Draw = Pl.R;
          const Integer Drawn = DrawTextEx(C, Text, -1, &Draw, F, &P);
          if (Pl.R.Bottom >= Pl.R.Top) { EXPECT_GE(Drawn, 0); }
          EXPECT_EQ(Draw, Pl.R);
          // Unclipped, a margin as far as the place brings the text back into view.
          if (!Pl.Near && !((F & DT_NOCLIP) && P.iLeftMargin != 0)) { EXPECT_EQ(InkBounds(&B, clWhite), TRect{}); }
        }
      // The single-line calls.
      TBitmap B(60, 20);
      TCanvas* C = B.GetCanvas();
      C->GetFont()->SetOrientation(Orientation);
      C->GetBrush()->SetColor(clYellow);
      C->TextOut(Pl.R.Right, Pl.R.Bottom, Text);
      C->TextRect(Pl.R, Pl.R.Left, Pl.R.Top, Text);
      C->TextRect(Pl.R, Pl.R.Right, Pl.R.Bottom, Text);
      ExtTextOut(C, Pl.R.Right, Pl.R.Bottom, ETO_CLIPPED | ETO_OPAQUE, &Pl.R, Text);
      if (!Pl.Near) { EXPECT_EQ(InkBounds(&B, clWhite), TRect{}); }
    }
}
