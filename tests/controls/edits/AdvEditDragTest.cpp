// Drag and drop of text into, out of and within a typed edit.
#include "controls/AdvEdDD.h"
#include "controls/edits/EditTestSupport.h"

namespace {

class AdvEditDragTest : public AdvEditDragTestBase {
 protected:
  TAdvEdit* DragEdit(const std::string& Text) {
    TAdvEdit* E = Make(120, 20, 200);
    E->SetText(Text);
    E->SetOleDropTarget(true);
    E->SetOleDropSource(true);
    Focus(E);
    return E;
  }
  // A screen point in the middle of character C (the end of the text past the last one).
  static TPoint At(TAdvEdit* E, int C) {
    TPoint P = C < E->GetTextLen() ? E->PosFromChar(C) : E->PosFromChar(E->GetTextLen() - 1);
    if (C >= E->GetTextLen()) P.X += 30;
    else P.X += 1;
    return E->ClientToScreen({P.X, P.Y + 4});
  }
  // Presses inside the selection and drags to Target (Ctrl held when Copy).
  void DragSelection(TAdvEdit* E, int From, TPoint Target, bool Copy) {
    if (Copy) InputKeyDown(VK_CONTROL, 0);
    int Keys = Copy ? (MK_LBUTTON | MK_CONTROL) : static_cast<int>(MK_LBUTTON);
    QueueSimulatedDrag({{Target, Keys}, {Target, Keys}});
    TPoint P = At(E, From);
    InputMouseMove(P);
    InputMouseDown(mbLeft, P);
    Pump();
    InputMouseMove({P.X + 3, P.Y});
    Pump();
    InputMouseUp(mbLeft, Target);
    if (Copy) InputKeyUp(VK_CONTROL);
    Pump();
  }
};

TEST_F(AdvEditDragTest, DragWithinTheEditMovesCopiesOrKeeps) {
  const struct {
    const char* Name;
    bool Copy;
    bool OntoItself;
    const char* Expect;
  } Cases[] = {
      {"move to the end", false, false, " worldhello"},
      {"copy to the end with ctrl", true, false, "hello worldhello"},
      {"drop onto the selection itself", false, true, "hello world"},
  };
  for (const auto& C : Cases) {
    TAdvEdit* E = DragEdit("hello world");
    E->SetSelStart(0);
    E->SetSelLength(5);
    TPoint Target = C.OntoItself ? At(E, 3) : At(E, 11);
    DragSelection(E, 2, Target, C.Copy);
    EXPECT_EQ(E->GetText(), C.Expect) << C.Name;
    EXPECT_EQ(E->GetDropCaret().X, -1) << C.Name;
    delete E;
  }
}

TEST_F(AdvEditDragTest, FreedEditLeavesNoDropTargetRegistered) {
  TAdvEdit* E = DragEdit("ab");
  ASSERT_TRUE(E->GetDropTargetRegistered());
  HWND H = E->GetHandle();
  delete E;
  EXPECT_FALSE(RevokeDragDrop(H));
}

TEST_F(AdvEditDragTest, DropsFromOutside) {
  TAdvEdit* E = DragEdit("ab");
  ASSERT_TRUE(E->GetDropTargetRegistered());
  IDropSource Plain;
  int Effect = 0;
  TDataObject Lines;
  Lines.SetText("first\r\nsecond");
  QueueSimulatedDrag({{At(E, 1), MK_LBUTTON}});
  EXPECT_EQ(DoDragDrop(Lines, &Plain, DROPEFFECT_COPY | DROPEFFECT_MOVE, &Effect), DRAGDROP_S_DROP);
  EXPECT_EQ(E->GetText(), "afirstb");
  EXPECT_EQ(Effect, DROPEFFECT_MOVE);
  // Files are accepted by the feedback but change nothing.
  TDataObject Files;
  Files.SetFiles({"/tmp/a.txt"});
  QueueSimulatedDrag({{At(E, 1), MK_LBUTTON}});
  EXPECT_EQ(DoDragDrop(Files, &Plain, DROPEFFECT_COPY | DROPEFFECT_MOVE, &Effect), DRAGDROP_S_DROP);
  EXPECT_EQ(Effect, DROPEFFECT_MOVE);
  EXPECT_EQ(E->GetText(), "afirstb");
  // Without the property the edit takes no drops.
  E->SetOleDropTarget(false);
  EXPECT_FALSE(E->GetDropTargetRegistered());
  QueueSimulatedDrag({{At(E, 1), MK_LBUTTON}});
  DoDragDrop(Lines, &Plain, DROPEFFECT_COPY, &Effect);
  EXPECT_EQ(E->GetText(), "afirstb");
}

// A drop is typed input like a paste: the type's filter holds, and it lands in the value, never
// inside the prefix or the suffix.
TEST_F(AdvEditDragTest, DropsPassThePasteChecksAndLandInTheValue) {
  const struct {
    const char* Name;
    TAdvEditType Type;
    const char* Prefix;
    const char* Suffix;
    int At;  // window position of the drop
    const char* Dropped;
    const char* Window;
  } Cases[] = {
      {"letters on a number", etNumeric, "", "", 1, "abc", "12"},
      {"digits on a number", etNumeric, "", "", 1, "34", "1342"},
      {"into the prefix", etString, "EUR ", "", 1, "9", "EUR 912"},
      {"into the suffix", etString, "", " kg", 4, "9", "129 kg"},
      {"upper-cased as typed", etUppercase, "", "", 2, "ab", "12AB"},
  };
  for (const auto& C : Cases) {
    TAdvEdit* E = DragEdit("");
    E->SetEditType(C.Type);
    E->SetPrefix(C.Prefix);
    E->SetSuffix(C.Suffix);
    E->SetText("12");
    IDropSource Plain;
    int Effect = 0;
    TDataObject Data;
    Data.SetText(C.Dropped);
    QueueSimulatedDrag({{At(E, C.At), MK_LBUTTON}});
    DoDragDrop(Data, &Plain, DROPEFFECT_COPY | DROPEFFECT_MOVE, &Effect);
    EXPECT_EQ(E->TControl::GetText(), C.Window) << C.Name;
    delete E;
  }
}

// A move onto another edit that refuses the text: the drop reports no effect and the source
// keeps every character of it; a target that takes it gets it once.
TEST_F(AdvEditDragTest, AMoveOntoAnEditThatRefusesItKeepsTheSourceText) {
  const struct {
    const char* Name;
    TAdvEditType Type;
    int MaxLength;
    bool ReadOnly;
    const char* Source;  // what the source shows after the drop
    const char* Target;
  } Cases[] = {
      {"letters onto a number", etNumeric, 0, false, "hello world", "12"},
      {"past the target's MaxLength", etString, 4, false, "hello world", "12"},
      {"onto a read-only edit", etString, 0, true, "hello world", "12"},
      {"onto an edit that takes it", etString, 0, false, " world", "12hello"},
  };
  for (const auto& C : Cases) {
    TAdvEdit* Source = DragEdit("hello world");
    TAdvEdit* Target = Make(120, 60, 200);
    Target->SetEditType(C.Type);
    Target->SetText("12");
    Target->SetMaxLength(C.MaxLength);
    Target->SetReadOnly(C.ReadOnly);
    Target->SetOleDropTarget(true);
    Focus(Source);
    Source->SetSelStart(0);
    Source->SetSelLength(5);
    DragSelection(Source, 2, At(Target, 2), false);
    EXPECT_EQ(Source->GetText(), C.Source) << C.Name;
    EXPECT_EQ(Target->GetText(), C.Target) << C.Name;
    delete Target;
    delete Source;
  }
}

TEST_F(AdvEditDragTest, CancelledOrIneffectiveDragsReportCancel) {
  int Effect = 0;
  QueueSimulatedDrag({{{5, 5}, MK_LBUTTON}}, true);
  EXPECT_EQ(AdvEdDD::StartTextDrag("x", "", DROPEFFECT_COPY, Effect), DRAGDROP_S_CANCEL);
  // Over nothing that takes it: the last feedback had no effect.
  QueueSimulatedDrag({{{5, 5}, MK_LBUTTON}});
  EXPECT_EQ(AdvEdDD::StartTextDrag("x", "", DROPEFFECT_COPY, Effect), DRAGDROP_S_CANCEL);
  AdvEdDD::TAEDropSource S;
  EXPECT_EQ(S.QueryContinueDrag(true, MK_LBUTTON), DRAGDROP_S_CANCEL);
  EXPECT_EQ(S.QueryContinueDrag(false, MK_LBUTTON), 0);
  EXPECT_EQ(S.QueryContinueDrag(false, 0), DRAGDROP_S_DROP);
}

TEST(AdvEditDragFormats, OfferedFormatsAndEnumerator) {
  using namespace AdvEdDD;
  EXPECT_TRUE(QueryGetData(CF_TEXT));
  EXPECT_TRUE(QueryGetData(CF_UNICODETEXT));
  EXPECT_FALSE(QueryGetData(RichTextFormat()));  // listed, but never given
  TDataObject D = SourceDataObject("é");
  EXPECT_EQ(D.GetData(CF_TEXT), std::string("é") + '\0');
  EXPECT_EQ(D.GetData(CF_UNICODETEXT), std::string("\xE9\0\0\0", 4));
  TSourceEnumFormatEtc En;
  std::vector<UINT> F;
  int Got = 0;
  EXPECT_FALSE(En.Next(5, F, Got));
  EXPECT_EQ(Got, 3);
  EXPECT_EQ(F, (std::vector<UINT>{CF_TEXT, CF_UNICODETEXT, RichTextFormat()}));
  En.Reset();
  EXPECT_TRUE(En.Skip(3));
  EXPECT_FALSE(En.Skip(1));
  EXPECT_EQ(En.GetIndex(), 3);
  EXPECT_EQ(En.Clone().GetIndex(), 0);
}

}  // namespace

namespace {

const struct {
  const char* Name;
  TAdvEditType Type;
} DropKinds[] = {{"string", etString},     {"numeric", etNumeric},         {"float", etFloat},
                 {"upper case", etUppercase}, {"mixed case", etMixedCase}, {"lower case", etLowerCase},
                 {"password", etPassword}, {"money", etMoney},             {"range", etRange},
                 {"hex", etHex},           {"alphanumeric", etAlphaNumeric}, {"valid chars", etValidChars}};

// One test per kind of edit, so that the kinds run side by side.
class AdvEditDropKind : public AdvEditDragTest, public ::testing::WithParamInterface<size_t> {};

// Awkward texts, the digits of long amounts among them, into every kind of edit by typing, a
// paste and a drop (a move from another edit): once the edit is left, a paste or a drop gives
// what typing the same text gives, or is refused whole, and a refused move leaves the text in
// its source.
TEST_P(AdvEditDropKind, PastesAndDropsGiveWhatTypingGivesOrAreRefused) {
  const char* Texts[] = {"abc",     "1234",          "12345678901234567.89", "-5",      "1,234.50",
                         "  a b  ", "<b>x</b> &amp;", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "100% %s", "FF",
                         "2-3",     "0.005",         "-98765432109876543210.5"};
  const auto& K = DropKinds[GetParam()];
  auto Target = [&](TAdvEditType Type, const std::string& Start) {
    TAdvEdit* E = Make(120, 60, 260);
    E->SetEditType(Type);
    E->SetSigned(true);
    E->SetPrecision(2);
    E->SetValidChars("abc123");
    E->SetOleDropTarget(true);
    E->TCustomEdit::SetText(Start);
    return E;
  };
  auto ToEnd = [](TAdvEdit* E) {
    E->SetSelStart(E->GetTextLen());
    E->SetSelLength(0);
  };
  // What the edit holds once the focus has been in it and left it (a number then shows its
  // decimals).
  auto Left = [&](TAdvEdit* E) {
    Focus(E);
    Focus(Other());
    return E->TControl::GetText();
  };
  for (const std::string Start : {"", "5.00"})
    for (const std::string Text : Texts) {
      const std::string Case = std::string(K.Name) + " edit holding \"" + Start + "\", \"" + Text + "\" ";
      TAdvEdit* E = Target(K.Type, Start);
      const std::string Before = Left(E);
      delete E;

      E = Target(K.Type, Start);
      Focus(E);
      ToEnd(E);
      Type(Text);
      const std::string Typed = Left(E);
      delete E;

      E = Target(K.Type, Start);
      Focus(E);
      ToEnd(E);
      Clipboard()->SetAsText(Text);
      E->PasteFromClipboard();
      const std::string Pasted = Left(E);
      EXPECT_TRUE(Pasted == Typed || Pasted == Before) << Case << "pasted: " << Pasted << ", typed: " << Typed;
      delete E;

      E = Target(K.Type, Start);
      TAdvEdit* Source = DragEdit(Text);
      Source->SetSelStart(0);
      Source->SetSelLength(Source->GetTextLen());
      DragSelection(Source, 1, At(E, E->GetTextLen()), false);
      const std::string SourceAfter = Source->GetText();
      const std::string Dropped = Left(E);
      EXPECT_TRUE(Dropped == Typed || Dropped == Before) << Case << "dropped: " << Dropped << ", typed: " << Typed;
      EXPECT_EQ(SourceAfter, Dropped == Before ? Text : std::string()) << Case << "the source after the drop";
      delete Source;
      delete E;
    }
}

INSTANTIATE_TEST_SUITE_P(AdvEditDragTest, AdvEditDropKind, ::testing::Range<size_t>(0, std::size(DropKinds)),
                         [](const ::testing::TestParamInfo<size_t>& I) {
                           std::string Name = DropKinds[I.param].Name;
                           for (char& C : Name)
                             if (C == ' ') C = '_';
                           return Name;
                         });

}  // namespace
