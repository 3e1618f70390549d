// Operations of the framework's controls and services that take a user's large input: the tree
// view opening, closing and sorting everything, a memo's and a rich edit's lines, sorted string
// lists and list boxes, INI sections, and a word-wrapping edit opened on a long text and typed in.
#include "ScalingTable.h"
#include "ShownForm.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchText.h"
#include "platform/core/Classes.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Registry.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/RichEdit.h"
#include "platform/framework/StdCtrls.h"

namespace {

// A shown form on the headless screen, fresh for each run.
struct TShownForm {
  TShownForm() : Form(ShownForm()) { Application->ProcessMessages(); }
  ~TShownForm() { ResetApplication(); }
  TForm* Form;
};

std::vector<std::string> Words(int64_t N, unsigned Seed = 7) {
  std::mt19937 R(Seed);
  std::vector<std::string> W;
  W.reserve(static_cast<size_t>(N));
  for (int64_t I = 0; I < N; ++I) W.push_back("item " + std::to_string(R() % 1000000) + (R() % 2 ? " Alpha" : " beta"));
  return W;
}

// A tree of N parents under one root, each with two children, every node collapsed.
TTreeView* ParentsTree(TForm* Form, int64_t N) {
  auto* T = new TTreeView(Form);
  T->SetParent(Form);
  T->SetBounds(0, 0, 300, 400);
  TTreeNodes* Items = T->GetItems();
  Items->BeginUpdate();
  TTreeNode* Root = Items->Add(nullptr, "root");
  const auto W = Words(N);
  for (int64_t I = 0; I < N; ++I) {
    TTreeNode* P = Items->AddChild(Root, W[static_cast<size_t>(I)]);
    Items->AddChild(P, "a");
    Items->AddChild(P, "b");
  }
  Items->EndUpdate();
  return T;
}

void TreeFullExpand(benchmark::State& State, int64_t N) {
  TShownForm F;
  TTreeView* T = ParentsTree(F.Form, N);
  for (auto _ : State) {
    State.PauseTiming();
    T->FullCollapse();
    State.ResumeTiming();
    T->FullExpand();
  }
  benchmark::DoNotOptimize(T->GetItems()->GetCount());
}
QUENLOW_SCALING(TreeFullExpand, 2000);

void TreeFullCollapse(benchmark::State& State, int64_t N) {
  TShownForm F;
  TTreeView* T = ParentsTree(F.Form, N);
  for (auto _ : State) {
    State.PauseTiming();
    T->FullExpand();
    State.ResumeTiming();
    T->FullCollapse();
  }
}
QUENLOW_SCALING(TreeFullCollapse, 2000);

// Numpad * on the selected root: every node below it opens.
void TreeExpandAllKey(benchmark::State& State, int64_t N) {
  TShownForm F;
  TTreeView* T = ParentsTree(F.Form, N);
  TTreeNode* Root = T->GetItems()->GetFirstNode();
  T->SetSelected(Root);
  T->SetFocus();
  for (auto _ : State) {
    State.PauseTiming();
    T->FullCollapse();
    State.ResumeTiming();
    T->Perform(WM_KEYDOWN, VK_MULTIPLY, 0);
  }
}
QUENLOW_SCALING(TreeExpandAllKey, 2000);

// Reads through memory several times the size of the caches, so that an operation timed next
// meets its data where a user's would be: not in the caches. Untimed work just before (such as
// scrambling every node) would otherwise leave a small input in the caches and a large one not.
void LeaveCachesCold() {
  static std::vector<uint64_t> Sweep(size_t(128) << 20 >> 3);
  uint64_t Sum = 0;
  for (size_t I = 0; I < Sweep.size(); I += 8) Sum += Sweep[I]++;
  benchmark::DoNotOptimize(Sum);
}

// Every node sorted by its text, the whole tree open. Before each sort every sibling list is put
// in the same scrambled order again (untimed), so each sort has the same work. The tree is sorted
// once before the timing, so that every timed sort follows another: otherwise the first of each
// run, which takes the sort's working memory from the system, would weigh more at 10n, where a
// run has a few sorts, than at n, where it has a hundred.
void TreeAlphaSort(benchmark::State& State, int64_t N) {
  TShownForm F;
  TTreeView* T = ParentsTree(F.Form, N);
  T->FullExpand();
  T->AlphaSort(true);
  const auto Scramble = [](TTreeNode* A, TTreeNode* B) {
    const size_t HA = std::hash<std::string>()(A->GetText()), HB = std::hash<std::string>()(B->GetText());
    return HA < HB ? -1 : HA > HB ? 1 : 0;
  };
  for (auto _ : State) {
    State.PauseTiming();
    T->CustomSort(Scramble, true);
    LeaveCachesCold();
    State.ResumeTiming();
    T->AlphaSort(true);
  }
}
QUENLOW_SCALING(TreeAlphaSort, 20000);

// The same job in plain code: a tree of the same shape, its nodes allocated in the same order
// and scrambled the same way, each sibling list sorted by texts folded once, then the shown rows
// listed again. Sorting puts nodes in an order unrelated to where they lie in memory, so past the
// caches every step costs more: this row shows how much on this machine.
struct TPlainNode {
  std::string Text;
  std::vector<TPlainNode*> Children;
  size_t Index = 0;
};

// Keyed keeps its memory from one list and one sort to the next, as the tree's sort does.
void PlainSortByText(std::vector<TPlainNode*>& Nodes, std::vector<std::pair<std::string, TPlainNode*>>& Keyed) {
  Keyed.clear();
  for (TPlainNode* Node : Nodes) Keyed.emplace_back(AnsiUpperCase(Node->Text), Node);
  std::stable_sort(Keyed.begin(), Keyed.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  for (size_t I = 0; I < Keyed.size(); ++I) {
    Nodes[I] = Keyed[I].second;
    Nodes[I]->Index = I;
  }
  for (TPlainNode* Node : Nodes) PlainSortByText(Node->Children, Keyed);
}

void PlainRows(TPlainNode* Node, std::vector<TPlainNode*>& Rows) {
  Rows.push_back(Node);
  for (TPlainNode* C : Node->Children) PlainRows(C, Rows);
}

void TreeAlphaSortReference(benchmark::State& State, int64_t N) {
  std::vector<std::unique_ptr<TPlainNode>> All;
  auto New = [&](std::string Text) {
    All.push_back(std::make_unique<TPlainNode>());
    All.back()->Text = std::move(Text);
    return All.back().get();
  };
  TPlainNode* Root = New("root");
  for (const auto& W : Words(N)) {
    TPlainNode* P = New(W);
    Root->Children.push_back(P);
    P->Children = {New("a"), New("b")};
  }
  std::vector<TPlainNode*> Rows;
  std::vector<std::pair<std::string, TPlainNode*>> Keyed;
  PlainSortByText(Root->Children, Keyed);
  PlainRows(Root, Rows);
  for (auto _ : State) {
    State.PauseTiming();
    std::function<void(TPlainNode*)> Scramble = [&](TPlainNode* P) {
      std::stable_sort(P->Children.begin(), P->Children.end(), [](TPlainNode* A, TPlainNode* B) {
        return std::hash<std::string>()(A->Text) < std::hash<std::string>()(B->Text);
      });
      for (TPlainNode* C : P->Children) Scramble(C);
    };
    Scramble(Root);
    LeaveCachesCold();
    State.ResumeTiming();
    PlainSortByText(Root->Children, Keyed);
    Rows.clear();
    PlainRows(Root, Rows);
    benchmark::DoNotOptimize(Rows.data());
  }
}
QUENLOW_SCALING(TreeAlphaSortReference, 20000);

std::string LinesText(int64_t N) {
  std::string T;
  for (const auto& W : Words(N)) T += W + " of a pasted log line\r\n";
  return T;
}

TMemo* ShownMemo(TForm* Form) {
  auto* M = new TMemo(Form);
  M->SetParent(Form);
  M->SetBounds(0, 0, 400, 300);
  M->SetScrollBars(ssVertical);
  Application->ProcessMessages();
  return M;
}

// Reading every line of a memo, its count and its text, as a dialog does when it closes.
void MemoLinesRead(benchmark::State& State, int64_t N) {
  TShownForm F;
  TMemo* M = ShownMemo(F.Form);
  M->SetText(LinesText(N));
  TStrings* L = M->GetLines();
  for (auto _ : State) {
    size_t Total = 0;
    for (Integer I = 0; I < L->GetCount(); ++I) Total += L->Get(I).size();
    Total += L->GetText().size();
    benchmark::DoNotOptimize(Total);
  }
}
QUENLOW_SCALING(MemoLinesRead, 2000);

// Lines added to an edit between BeginUpdate and EndUpdate (AddStrings does the same), or one by
// one without it: the edit then shows each as it comes.
template <class TEditKind>
void AddLines(benchmark::State& State, TEditKind* E, int64_t N, bool Batched) {
  const auto W = Words(N);
  for (auto _ : State) {
    State.PauseTiming();
    E->SetText("");
    State.ResumeTiming();
    TStrings* L = E->GetLines();
    if (Batched) L->BeginUpdate();
    for (const auto& S : W) L->Add(S);
    if (Batched) L->EndUpdate();
  }
}

void MemoLinesAdd(benchmark::State& State, int64_t N) {
  TShownForm F;
  AddLines(State, ShownMemo(F.Form), N, true);
}
QUENLOW_SCALING(MemoLinesAdd, 2000);

void MemoLinesAddOneByOne(benchmark::State& State, int64_t N) {
  TShownForm F;
  AddLines(State, ShownMemo(F.Form), N, false);
}
QUENLOW_SCALING(MemoLinesAddOneByOne, 2000);

void SortedStringListSetText(benchmark::State& State, int64_t N) {
  std::string Text;
  for (const auto& W : Words(N)) Text += W + "\r\n";
  for (auto _ : State) {
    TStringList L;
    L.SetSorted(true);
    L.SetDuplicates(dupAccept);
    L.SetText(Text);
    benchmark::DoNotOptimize(L.GetCount());
  }
}
QUENLOW_SCALING(SortedStringListSetText, 10000);

// The same job in plain code: the text cut into lines, each folded once, the lines sorted by
// their folded keys.
void SortedStringListSetTextReference(benchmark::State& State, int64_t N) {
  std::string Text;
  for (const auto& W : Words(N)) Text += W + "\r\n";
  for (auto _ : State) {
    std::vector<std::pair<std::string, std::string>> Lines;
    for (size_t I = 0; I < Text.size();) {
      const size_t E = Text.find("\r\n", I);
      std::string Line = Text.substr(I, E - I);
      std::string Key = AnsiUpperCase(Line);
      Lines.emplace_back(std::move(Key), std::move(Line));
      I = E + 2;
    }
    std::stable_sort(Lines.begin(), Lines.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    benchmark::DoNotOptimize(Lines.data());
  }
}
QUENLOW_SCALING(SortedStringListSetTextReference, 10000);

void SortedStringListAddStrings(benchmark::State& State, int64_t N) {
  const auto W = Words(N);
  for (auto _ : State) {
    TStringList L;
    L.SetSorted(true);
    L.AddStrings(W);
    benchmark::DoNotOptimize(L.GetCount());
  }
}
QUENLOW_SCALING(SortedStringListAddStrings, 10000);

void SortedListBoxAddStrings(benchmark::State& State, int64_t N) {
  TShownForm F;
  const auto W = Words(N);
  TStringList Source;
  Source.AddStrings(W);
  for (auto _ : State) {
    State.PauseTiming();
    auto* B = new TListBox(F.Form);
    B->SetParent(F.Form);
    B->SetBounds(0, 0, 200, 300);
    B->SetSorted(true);
    State.ResumeTiming();
    B->GetItems()->AddStrings(&Source);
    State.PauseTiming();
    delete B;
    State.ResumeTiming();
  }
}
QUENLOW_SCALING(SortedListBoxAddStrings, 10000);

struct TIniOnDisk {
  explicit TIniOnDisk(int64_t N) {
    Path = (std::filesystem::temp_directory_path() / ("quenlow-scaling-" + std::to_string(getpid()) + ".ini")).string();
    std::ofstream Out(Path, std::ios::binary);
    Out << "[Keys]\n";
    for (int64_t I = 0; I < N; ++I) Out << "key" << I << "=value " << I << "\n";
    for (int64_t I = 0; I < N; ++I) Out << "[Section " << I << "]\nx=1\n";
  }
  ~TIniOnDisk() { std::filesystem::remove(Path); }
  std::string Path;
};

// Reads the file's names into a list with Read, once per iteration.
template <class TRead>
void IniRead(benchmark::State& State, int64_t N, TRead Read) {
  TIniOnDisk F(N);
  TIniFile Ini(F.Path);
  for (auto _ : State) {
    TStringList L;
    Read(Ini, L);
    benchmark::DoNotOptimize(L.GetCount());
  }
}

void IniReadSection(benchmark::State& State, int64_t N) {
  IniRead(State, N, [](TIniFile& Ini, TStringList& L) { Ini.ReadSection("Keys", &L); });
}
QUENLOW_SCALING(IniReadSection, 2000);

void IniReadSectionValues(benchmark::State& State, int64_t N) {
  IniRead(State, N, [](TIniFile& Ini, TStringList& L) { Ini.ReadSectionValues("Keys", &L); });
}
QUENLOW_SCALING(IniReadSectionValues, 2000);

void IniReadSections(benchmark::State& State, int64_t N) {
  IniRead(State, N, [](TIniFile& Ini, TStringList& L) { Ini.ReadSections(&L); });
}
QUENLOW_SCALING(IniReadSections, 2000);

// N keys read one by one, as the grid's column widths and the toolbars' places are: the parse
// of the file is kept while the file is unchanged, and a key is found by its name.
void IniReadKeysOneByOne(benchmark::State& State, int64_t N) {
  TIniOnDisk F(N);
  usleep(60000);  // a file just written is read again until it has aged past the file clock's tick
  TIniFile Ini(F.Path);
  for (auto _ : State) {
    int64_t Sum = 0;
    for (int64_t I = 0; I < N; ++I) Sum += static_cast<int64_t>(Ini.ReadString("Keys", "key" + std::to_string(I), "").size());
    benchmark::DoNotOptimize(Sum);
  }
}
QUENLOW_SCALING(IniReadKeysOneByOne, 4000);

// N keys written in one batch: one write of the file.
void IniWriteKeysInBatch(benchmark::State& State, int64_t N) {
  TIniOnDisk F(N);
  TIniFile Ini(F.Path);
  int64_t Round = 0;
  for (auto _ : State) {
    ++Round;
    Ini.BeginUpdate();
    for (int64_t I = 0; I < N; ++I) Ini.WriteInteger("Keys", "key" + std::to_string(I), static_cast<Integer>(I + Round));
    Ini.EndUpdate();
  }
}
QUENLOW_SCALING(IniWriteKeysInBatch, 2000);

// The same N keys read one by one through the registry's INI interface (the registry keeps
// every key in one file).
void RegistryIniReadKeysOneByOne(benchmark::State& State, int64_t N) {
  const std::string Home = (std::filesystem::temp_directory_path() / ("quenlow-scaling-reg-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(Home);
  setenv("XDG_CONFIG_HOME", Home.c_str(), 1);
  {
    TRegistryIniFile Reg("Software\\Quenlow\\Scaling");
    Reg.BeginUpdate();
    for (int64_t I = 0; I < N; ++I) Reg.WriteString("Keys", "key" + std::to_string(I), "value " + std::to_string(I));
    Reg.EndUpdate();
  }
  usleep(60000);
  TRegistryIniFile Reg("Software\\Quenlow\\Scaling");
  for (auto _ : State) {
    int64_t Sum = 0;
    for (int64_t I = 0; I < N; ++I) Sum += static_cast<int64_t>(Reg.ReadString("Keys", "key" + std::to_string(I), "").size());
    benchmark::DoNotOptimize(Sum);
  }
  std::filesystem::remove_all(Home);
}
QUENLOW_SCALING(RegistryIniReadKeysOneByOne, 4000);

// N top-aligned panels added at the top of a shown form in one batch of alignment: the places
// the panels leave are repainted once, not each by a look among all its siblings.
void AlignedPanelsAddedAtTheTop(benchmark::State& State, int64_t N) {
  for (auto _ : State) {
    State.PauseTiming();
    {
      TShownForm F;
      State.ResumeTiming();
      F.Form->DisableAlign();
      for (int64_t I = 0; I < N; ++I) {
        auto* P = new TPanel(F.Form);
        P->SetBounds(0, 0, 100, 20);
        P->SetParent(F.Form);
        P->SetAlign(alTop);
      }
      F.Form->EnableAlign();
      Application->ProcessMessages();
      State.PauseTiming();
    }
    State.ResumeTiming();
  }
}
QUENLOW_SCALING(AlignedPanelsAddedAtTheTop, 1000);

// N paragraphs added to a rich edit's lines, between BeginUpdate and EndUpdate or one by one.
void RichEditAdd(benchmark::State& State, int64_t N, bool Batched) {
  TShownForm F;
  auto* R = new TRichEdit(F.Form);
  R->SetParent(F.Form);
  R->SetBounds(0, 0, 400, 300);
  Application->ProcessMessages();
  AddLines(State, R, N, Batched);
}

void RichEditLinesAdd(benchmark::State& State, int64_t N) { RichEditAdd(State, N, true); }
QUENLOW_SCALING(RichEditLinesAdd, 1000);

// Without BeginUpdate the edit shows each paragraph as it comes.
void RichEditLinesAddOneByOne(benchmark::State& State, int64_t N) { RichEditAdd(State, N, false); }
QUENLOW_SCALING(RichEditLinesAddOneByOne, 100);

// Replacing every paragraph of a rich edit in turn, inside one update.
void RichEditLinesPut(benchmark::State& State, int64_t N) {
  TShownForm F;
  auto* R = new TRichEdit(F.Form);
  R->SetParent(F.Form);
  R->SetBounds(0, 0, 400, 300);
  Application->ProcessMessages();
  std::string Text;
  for (const auto& W : Words(N)) Text += W + "\r\n";
  R->SetText(Text);
  TStrings* L = R->GetLines();
  bool Odd = false;
  for (auto _ : State) {
    Odd = !Odd;  // a new text every time, so the edit has it to take
    L->BeginUpdate();
    for (Integer I = 0; I < L->GetCount(); ++I) L->Put(I, (Odd ? "changed " : "altered ") + std::to_string(I));
    L->EndUpdate();
  }
}
QUENLOW_SCALING(RichEditLinesPut, 1000);


// A word-wrapping edit given a long text: the text is laid out in lines.
void WrapEditOpen(benchmark::State& State, int64_t N) {
  TShownForm F;
  TMemo* M = ShownMemo(F.Form);
  const std::string T = Prose(N);
  for (auto _ : State) {
    State.PauseTiming();
    M->SetText("");
    State.ResumeTiming();
    M->SetText(T);
    benchmark::DoNotOptimize(M->Perform(EM_GETLINECOUNT));
  }
}
QUENLOW_SCALING(WrapEditOpen, 20000);

// One key typed in the middle of that text.
void WrapEditKeystroke(benchmark::State& State, int64_t N) {
  TShownForm F;
  TMemo* M = ShownMemo(F.Form);
  M->SetText(Prose(N));
  M->SetFocus();
  M->SetSelStart(static_cast<int>(N / 2));
  for (auto _ : State) {
    M->Perform(WM_CHAR, 'x', 0);
    benchmark::DoNotOptimize(M->Perform(EM_GETLINECOUNT));
  }
}
QUENLOW_SCALING(WrapEditKeystroke, 20000);

// Keys typed at At into one long paragraph of a word-wrapping edit, each painted as it comes:
// n / 2000 keys into a text of n characters. A key should cost the lines it changes and those that
// show, whatever the paragraph's length, so that the whole grows as n does.
void TypeShown(benchmark::State& State, const std::string& Text, int64_t N, int At) {
  TShownForm F;
  TMemo* M = ShownMemo(F.Form);
  M->SetFocus();
  for (auto _ : State) {
    State.PauseTiming();
    M->SetText(Text);
    M->SetSelStart(At);
    M->Update();
    State.ResumeTiming();
    for (int64_t I = 0; I < N / 2000; ++I) {
      M->Perform(WM_CHAR, 'x', 0);
      M->Update();
    }
  }
}

// At the end of a paragraph without a blank.
void WrapEditTypedAtTheEndOfOneWord(benchmark::State& State, int64_t N) {
  TypeShown(State, std::string(static_cast<size_t>(N), 'w'), N, static_cast<int>(N));
}
QUENLOW_SCALING(WrapEditTypedAtTheEndOfOneWord, 20000);

// In the middle of it: every line after the key moves by a character.
void WrapEditTypedInTheMiddleOfOneWord(benchmark::State& State, int64_t N) {
  TypeShown(State, std::string(static_cast<size_t>(N), 'w'), N, static_cast<int>(N / 2));
}
QUENLOW_SCALING(WrapEditTypedInTheMiddleOfOneWord, 20000);

// In the middle of a paragraph of words.
void WrapEditTypedInTheMiddle(benchmark::State& State, int64_t N) {
  TypeShown(State, Prose(N), N, static_cast<int>(N / 2));
}
QUENLOW_SCALING(WrapEditTypedInTheMiddle, 20000);

// A memo with both scroll bars (lines not wrapped) typed into line by line: each key changes one
// line, whose width is all the horizontal scroll range must measure again.
TMemo* ShownMemoScrollingBothWays(TForm* Form) {
  TMemo* M = ShownMemo(Form);
  M->SetWordWrap(false);
  M->SetScrollBars(ssBoth);
  M->SetFocus();
  Application->ProcessMessages();
  return M;
}

void MemoBothScrollBarsTyped(benchmark::State& State, int64_t N) {
  TShownForm F;
  TMemo* M = ShownMemoScrollingBothWays(F.Form);
  for (auto _ : State) {
    State.PauseTiming();
    M->SetText("");
    State.ResumeTiming();
    for (int64_t I = 0; I < N; ++I) {
      for (const char C : std::string("typed line"))
        M->Perform(WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(C)), 0);
      M->Perform(WM_CHAR, '\r', 0);
    }
  }
  benchmark::DoNotOptimize(M->Perform(EM_GETLINECOUNT));
}
QUENLOW_SCALING(MemoBothScrollBarsTyped, 200);

// Page Down through the whole of such a memo, from its top to its end.
void MemoBothScrollBarsPaged(benchmark::State& State, int64_t N) {
  TShownForm F;
  TMemo* M = ShownMemoScrollingBothWays(F.Form);
  M->SetText(LinesText(N));
  const int64_t Pages = N / 10;
  for (auto _ : State) {
    State.PauseTiming();
    M->SetSelStart(0);
    State.ResumeTiming();
    for (int64_t I = 0; I < Pages; ++I) M->Perform(WM_KEYDOWN, VK_NEXT, 0);
  }
  benchmark::DoNotOptimize(M->GetSelStart());
}
QUENLOW_SCALING(MemoBothScrollBarsPaged, 2000);

}  // namespace
