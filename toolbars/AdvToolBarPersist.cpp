// Remembering toolbars across runs: the dock panel's layout of rows and the floating state of
// each toolbar, in an INI file or the registry stand-in.

#include <climits>

#include "platform/core/IniFiles.h"
#include "platform/core/Registry.h"
#include "platform/core/SysUtils.h"
#include "toolbars/AdvToolBar.h"

namespace AdvToolBar {

// Saves and restores toolbar placement in a keyed store, opened from a TPersistence that holds the
// location, key, section and enabled flag and reports changes through OnChange. The dock panel
// passes its settings down to its toolbars, writes a numbered list of names with row, bounds and
// visibility for each, and on loading rebuilds its rows from that list. A toolbar by itself stores
// its floating window and the visibility of its arranged controls. Saving writes between
// BeginUpdate and EndUpdate; loading keeps the present value when a read throws and replaces
// numbers out of range.
void TPersistence::Assign(TPersistent* Source) {
  auto* P = dynamic_cast<TPersistence*>(Source);
  if (!P) return;
  Location_ = P->Location_;
  Key_ = P->Key_;
  Section_ = P->Section_;
  Enabled_ = P->Enabled_;
}

void TPersistence::Changed() {
  if (OnChange) OnChange(this);
}

void TPersistence::SetKey(const AnsiString& Value) {
  if (Value == Key_) return;
  Key_ = Value;
  Changed();
}

void TPersistence::SetSection(const AnsiString& Value) {
  if (Value == Section_) return;
  Section_ = Value;
  Changed();
}

void TPersistence::SetLocation(TPersistenceLocation Value) {
  if (Value == Location_) return;
  Location_ = Value;
  Changed();
}

void TPersistence::SetEnabled(bool Value) {
  if (Value == Enabled_) return;
  Enabled_ = Value;
  Changed();
}

std::unique_ptr<TCustomIniFile> TPersistence::OpenStore() const {
  // Key_ is the file name for plIniFile and the root key for any other location.
  if (Location_ == plIniFile) return std::make_unique<TIniFile>(Key_);
  return std::make_unique<TRegistryIniFile>(Key_);
}

}  // namespace AdvToolBar

namespace {

// Stored numbers beyond these are damage, not layouts.
constexpr Integer MaxStoredToolBars = 1000;
constexpr Integer MaxStoredExtent = 10000;
constexpr Integer MaxStoredCoord = 100000;

// A value read from a store that may be unreadable: the default then.
Integer ReadInt(TCustomIniFile* S, const AnsiString& Sec, const AnsiString& Key, Integer Def) {
  // A value that cannot be read throws here. Catching it for each value means that one damaged
  // entry costs only itself and the rest of the layout still loads.
  try {
    return S->ReadInteger(Sec, Key, Def);
  } catch (const Exception&) {
    return Def;
  }
}

AnsiString ReadStr(TCustomIniFile* S, const AnsiString& Sec, const AnsiString& Key, const AnsiString& Def) {
  try {
    return S->ReadString(Sec, Key, Def);
  } catch (const Exception&) {
    return Def;
  }
}

bool Designing(const TComponent* C) { return C->InState(csDesigning); }

}  // namespace

// ---- dock panel layout ----

void TAdvDockPanel::PersistenceChanged() {
  // Enabled, key and location go down to the toolbars in the rows. The section is left alone, so a
  // toolbar keeps its own.
  for (Integer R = 0; R < Rows_->GetCount(); ++R) {
    const auto& L = Rows_->Items(R)->GetRowToolBars();
    for (Integer I = 0; I < L.GetCount(); ++I) {
      AdvToolBar::TPersistence* P = L[I]->GetPersistence();
      P->SetEnabled(Persistence_->GetEnabled());
      P->SetKey(Persistence_->GetKey());
      P->SetLocation(Persistence_->GetLocation());
    }
  }
}

void TAdvDockPanel::SaveLayout() {
  if (!Persistence_->Usable() || Designing(this)) return;
  auto Store = Persistence_->OpenStore();
  // Every key of the layout goes to the file in one write.
  Store->BeginUpdate();
  const AnsiString Sec = Persistence_->GetSection();
  // Toolbars are listed row by row, then the hidden ones. LoadLayout adds them back in list order,
  // so this order also decides the order within a row.
  std::vector<TAdvCustomToolBar*> All;
  for (Integer R = 0; R < Rows_->GetCount(); ++R) {
    const auto& L = Rows_->Items(R)->GetRowToolBars();
    for (Integer I = 0; I < L.GetCount(); ++I) All.push_back(L[I]);
  }
  for (Integer I = 0; I < HiddenToolBars_->GetCount(); ++I) All.push_back(HiddenToolBars_->GetItems(I));
  Store->WriteInteger(Sec, "ToolBarCount", static_cast<Integer>(All.size()));
  Store->WriteInteger(Sec, "RowCount", Rows_->GetCount());
  Integer N = 1;
  for (TAdvCustomToolBar* T : All) {
    const AnsiString Name = T->GetName();
    // The numbered key leads to the name, and the name prefixes the toolbar's own keys: a second
    // toolbar called Edit gives Name2=Edit, then Edit.Row, Edit.Left and so on.
    Store->WriteString(Sec, "Name" + IntToStr(N), Name);
    Store->WriteInteger(Sec, Name + ".Row", T->GetRowIndex());
    Store->WriteInteger(Sec, Name + ".Left", T->GetLeft());
    Store->WriteInteger(Sec, Name + ".Top", T->GetTop());
    Store->WriteInteger(Sec, Name + ".Width", T->GetWidth());
    Store->WriteInteger(Sec, Name + ".Height", T->GetHeight());
    Store->WriteBool(Sec, Name + ".Visible", T->GetVisible());
    ++N;
  }
  Store->EndUpdate();
}

void TAdvDockPanel::LoadLayout() {
  if (!Persistence_->Usable() || Designing(this)) return;
  std::unique_ptr<TCustomIniFile> Store;
  try {
    Store = Persistence_->OpenStore();
  } catch (const Exception&) {
    return;  // nothing readable: the form's own layout stands
  }
  const AnsiString Sec = Persistence_->GetSection();
  TCustomIniFile* S = Store.get();

  // The present toolbars are collected before Rows_->Clear() empties the rows; from then on they
  // are found through this list.
  std::vector<TAdvCustomToolBar*> Docked;
  for (Integer R = 0; R < Rows_->GetCount(); ++R) {
    const auto& L = Rows_->Items(R)->GetRowToolBars();
    for (Integer I = 0; I < L.GetCount(); ++I) Docked.push_back(L[I]);
  }
  Integer Count = ReadInt(S, Sec, "ToolBarCount", 0);
  // A missing or unreadable count reads as 0, and the method leaves before anything is changed, so
  // a first run keeps the form's layout.
  if (Count <= 0) return;
  Count = std::min(Count, MaxStoredToolBars);
  // With 3 toolbars a stored RowCount of 500 comes down to 3, and a negative one becomes 0.
  Integer RowCount = ReadInt(S, Sec, "RowCount", Rows_->GetCount());
  // More rows than toolbars would only stay empty.
  RowCount = std::max(0, std::min(RowCount, Count));

  // -1 marks a toolbar as being in no row. It is also the default for a missing .Row entry below,
  // which sends the toolbar to NoRow.
  for (TAdvCustomToolBar* T : Docked) T->RowIndex_ = -1;
  Rows_->Clear();
  for (Integer I = 0; I < RowCount; ++I) static_cast<TRowCollectionItem*>(Rows_->TCollection::Add());

  // The form's other dock panels, which may hold a toolbar the layout names.
  std::vector<TAdvDockPanel*> Others;
  // Walks the window tree without descending into dock panels; their toolbars are looked up
  // through ToolBars_ instead.
  std::function<void(TWinControl*)> Gather = [&](TWinControl* W) {
    for (int I = 0; I < W->GetControlCount(); ++I) {
      auto* C = dynamic_cast<TWinControl*>(W->GetControls(I));
      if (!C || C == this) continue;
      if (auto* P = dynamic_cast<TAdvDockPanel*>(C)) {
        if (std::find(Others.begin(), Others.end(), P) == Others.end()) Others.push_back(P);
        continue;
      }
      Gather(C);
    }
  };
  if (TCustomForm* F = GetParentForm(this)) Gather(F);

  std::vector<TAdvCustomToolBar*> NoRow;
  for (Integer N = 1; N <= Count; ++N) {
    const AnsiString Name = ReadStr(S, Sec, "Name" + IntToStr(N), GetName());
    TAdvCustomToolBar* T = nullptr;
    for (auto It = Docked.begin(); It != Docked.end(); ++It)
      if (SameText((*It)->GetName(), Name)) {
        T = *It;
        // Erasing the match stops a repeated name from matching the same docked toolbar twice, and
        // leaves in Docked just those the layout does not name.
        Docked.erase(It);
        break;
      }
    if (!T) {
      for (TAdvDockPanel* P : Others)
        for (Integer I = 0; I < P->ToolBars_->GetCount(); ++I)
          if (UpperCase(P->ToolBars_->GetItems(I)->GetName()) == UpperCase(Name)) T = P->ToolBars_->GetItems(I);
      if (!T) continue;
      T->SetParent(this);
      // It joins through the layout below, not through a row of its own; it stays ours.
      const Integer R = Rows_->IndexOfToolBar(T);
      if (R >= 0) Rows_->Items(R)->RowToolBars_->Remove(T);
      T->RowIndex_ = -1;
      if (T->DockPanel_ != this) continue;  // the panel could not take it
    }
    const Integer Row = ReadInt(S, Sec, Name + ".Row", T->GetRowIndex());
    Integer L = ReadInt(S, Sec, Name + ".Left", T->GetLeft());
    Integer Tp = ReadInt(S, Sec, Name + ".Top", T->GetTop());
    Integer W = ReadInt(S, Sec, Name + ".Width", T->GetWidth());
    Integer H = ReadInt(S, Sec, Name + ".Height", T->GetHeight());
    const bool Vis = ReadInt(S, Sec, Name + ".Visible", T->GetVisible() ? 1 : 0) != 0;
    if (W <= 0 || W > MaxStoredExtent) W = T->GetWidth();
    if (H <= 0 || H > MaxStoredExtent) H = T->GetHeight();
    if (L < -MaxStoredCoord || L > MaxStoredCoord) L = T->GetLeft();
    if (Tp < -MaxStoredCoord || Tp > MaxStoredCoord) Tp = T->GetTop();
    // IndexOfToolBar guards against putting a toolbar into a second row. The limit is the clamped
    // row count: with 2 rows, a stored row 2 fails and the toolbar goes to NoRow.
    if (Row >= 0 && Row < Rows_->GetCount() && Rows_->IndexOfToolBar(T) < 0) {
      Rows_->Items(Row)->RowToolBars_->Add(T);
      T->RowIndex_ = Row;
    } else if (Rows_->IndexOfToolBar(T) < 0) {
      NoRow.push_back(T);
    }
    // The size lock is held while the bounds are set and then put back to what it was, not simply
    // cleared, so a toolbar locked beforehand stays locked.
    const bool Was = T->GetSizeLock();
    T->SetSizeLock(true);
    if (T->GetWidth() != W) T->SetWidth(W);
    if (T->GetLeft() != L) T->SetLeft(L);
    if (T->GetTop() != Tp) T->SetTop(Tp);
    if (T->GetHeight() != H) T->SetHeight(H);
    T->SetSizeLock(Was);
    if (T->GetVisible() != Vis) T->SetVisible(Vis);
  }

  // Backwards, because deleting a row moves the later ones down by one index.
  for (Integer R = Rows_->GetCount() - 1; R >= 0; --R) Rows_->DeleteRowIfEmpty(Rows_->Items(R));
  // A toolbar whose stored row is gone, or that the layout does not name, gets a row of its own.
  for (TAdvCustomToolBar* T : NoRow)
    if (T->GetVisible() && Rows_->IndexOfToolBar(T) < 0) Rows_->Add()->AddToolBar(T);
  // These get a row whether they are visible or not, while the toolbars in NoRow get one only when
  // visible.
  for (TAdvCustomToolBar* T : Docked)
    if (Rows_->IndexOfToolBar(T) < 0) Rows_->Add()->AddToolBar(T);
  Rows_->LayoutRows();
}

// ---- toolbar floating state ----

void TAdvCustomToolBar::SaveState() {
  if (!Persistence_->Usable() || Designing(this)) return;
  auto Store = Persistence_->OpenStore();
  Store->BeginUpdate();
  const AnsiString Sec = Persistence_->GetSection();
  const AnsiString N = GetName();
  if (DockState_ == tdsFloating && FloatingWindow_) {
    Store->WriteString(Sec, N + ".Name", N);
    Store->WriteInteger(Sec, N + ".State", 1);
    Store->WriteInteger(Sec, N + ".FloatingRows", FloatingRows_);
    Store->WriteInteger(Sec, N + ".Left", FloatingWindow_->GetLeft());
    Store->WriteInteger(Sec, N + ".Top", FloatingWindow_->GetTop());
    Store->WriteInteger(Sec, N + ".Width", GetWidth());
    Store->WriteInteger(Sec, N + ".Height", GetHeight());
    Store->WriteInteger(Sec, N + ".Visible", GetVisible() ? 1 : 0);
  } else {
    // A toolbar that is not floating only updates an entry that says floating, so that the next
    // LoadState does not float it again. Without such an entry no state is written.
    const AnsiString Stored = Store->ReadString(Sec, N + ".Name", "");
    const Integer State = Store->ReadInteger(Sec, N + ".State", 0);
    if (UpperCase(Stored) == UpperCase(N) && State == 1) Store->WriteInteger(Sec, N + ".State", DockState_);
  }
  for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I) {
    TControl* C = ArrangedControls_->GetItems(I);
    if (!C->GetName().empty()) Store->WriteInteger(Sec, N + "." + C->GetName(), C->GetVisible() ? 1 : 0);
  }
  Store->EndUpdate();
}

void TAdvCustomToolBar::SaveStateWhileFloating() {
  // As the toolbar's own destructor does: a store that cannot be written costs only the state.
  if (!Persistence_->GetEnabled() || InState(csDesigning)) return;
  try {
    SaveState();
  } catch (const Exception&) {
  }
}

void TAdvCustomToolBar::LoadState() {
  if (!Persistence_->Usable() || Designing(this)) return;
  std::unique_ptr<TCustomIniFile> Store;
  try {
    Store = Persistence_->OpenStore();
  } catch (const Exception&) {
    return;
  }
  TCustomIniFile* S = Store.get();
  const AnsiString Sec = Persistence_->GetSection();
  const AnsiString N = GetName();
  const AnsiString Stored = ReadStr(S, Sec, N + ".Name", "");
  const Integer State = ReadInt(S, Sec, N + ".State", 0);
  if (!Stored.empty() && UpperCase(Stored) == UpperCase(N) && State == 1) {
    const Integer Rows = ReadInt(S, Sec, N + ".FloatingRows", FloatingRows_);
    Integer X = ReadInt(S, Sec, N + ".Left", GetLeft());
    Integer Y = ReadInt(S, Sec, N + ".Top", GetTop());
    // A window stored off the present monitors comes back where its caption can be reached, on
    // the monitor nearest to its place.
    const TRect WA = GetMonitorWorkArea({X, Y});
    // With a work area of 0 to 1920 by 0 to 1040, a stored position of 2500, -300 becomes 1880, 0.
    // The max is applied last, so on an area narrower than 40 pixels the left edge wins.
    X = std::max<Integer>(WA.Left, std::min<Integer>(X, WA.Right - 40));
    Y = std::max<Integer>(WA.Top, std::min<Integer>(Y, WA.Bottom - 20));
    // Float comes first, as the row count and visibility are compared with the state it leaves
    // behind. A stored row count can only add rows; a smaller one is ignored.
    Float(X, Y, true);
    if (Rows > FloatingRows_) SetFloatingRows(Rows);
    // Only the low byte counts: 1 and 255 show the toolbar, 0 and 256 hide it.
    const bool V = (ReadInt(S, Sec, N + ".Visible", GetVisible() ? 1 : 0) & 0xFF) != 0;
    if (V != GetVisible()) SetVisible(V);
  }
  for (Integer I = 0; I < ArrangedControls_->GetCount(); ++I) {
    TControl* C = ArrangedControls_->GetItems(I);
    if (C->GetName().empty()) continue;
    const bool V = (ReadInt(S, Sec, N + "." + C->GetName(), C->GetVisible() ? 1 : 0) & 0xFF) != 0;
    if (V != C->GetVisible()) C->SetVisible(V);
  }
}
