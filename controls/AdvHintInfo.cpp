/*
 * Copies hint content into the picture and list that each hint owns, so pointers from the getters
 * stay valid through assignments, and setting an object to itself changes nothing.
 */
#include "controls/AdvHintInfo.h"

TAdvHintInfo::TAdvHintInfo() : Picture_(std::make_unique<TGDIPPicture>()), Notes_(std::make_unique<TStringList>()) {}

TAdvHintInfo::~TAdvHintInfo() = default;

void TAdvHintInfo::Assign(TPersistent* Source) {
  auto* Src = dynamic_cast<TAdvHintInfo*>(Source);
  // Nil ends here too, because casting nil gives nil.
  if (!Src || Src == this) return;
  Title_ = Src->Title_;
  Notes_->Assign(Src->Notes_.get());
  ShowHelp_ = Src->ShowHelp_;
  Picture_->Assign(Src->Picture_.get());
  UnicodeTitle = Src->UnicodeTitle;
  UnicodeNotes = Src->UnicodeNotes;
}

void TAdvHintInfo::SetNotes(TStrings* Value) {
  if (Value != Notes_.get()) Notes_->Assign(Value);
}

void TAdvHintInfo::SetPicture(TGDIPPicture* Value) {
  if (Value != Picture_.get()) Picture_->Assign(Value);
}
