/*
 * Finds an embedded resource by walking the table to its null-named end; the first match wins.
 */
#include "platform/core/Resources.h"

#include "platform/core/SysUtils.h"

const TEmbeddedResource* FindResource(const std::string& Name, const std::string& Type) {
  for (const TEmbeddedResource* r = EmbeddedResources; r->Name; ++r)
    if (SameText(r->Name, Name) && SameText(r->Type, Type)) return r;
  return nullptr;
}
