// The object model's roots and the runtime's collections and streams.
#pragma once

#include <functional>
#include <string>

#include "platform/core/SysUtils.h"

class TObject {
 public:
  virtual ~TObject() = default;
  // The class name as the framework reports it ("TBitmap"), used in messages.
  virtual std::string ClassName() const { return "TObject"; }
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// An object whose state another object of a compatible class can copy.
class TPersistent : public TObject {
 public:
  std::string ClassName() const override { return "TPersistent"; }
  // Copies Source into this object; raises EConvertError "Cannot assign a %s to a %s" when
  // neither side knows how.
  virtual void Assign(TPersistent* Source) {
    if (Source) Source->AssignTo(this);
    else AssignError(nullptr);
  }

 protected:
  virtual void AssignTo(TPersistent* Dest) { Dest->AssignError(this); }
  void AssignError(TPersistent* Source) {
    std::string from = Source ? Source->ClassName() : std::string("nil");
    throw EConvertError("Cannot assign a " + from + " to a " + ClassName());
  }
};
