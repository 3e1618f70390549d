#include "platform/core/Resources.h"

#include <strings.h>

const TEmbeddedResource* FindResource(const std::string& Name, const std::string& Type) {
  for (const TEmbeddedResource* r = EmbeddedResources; r->Name; ++r)
    if (strcasecmp(r->Name, Name.c_str()) == 0 && strcasecmp(r->Type, Type.c_str()) == 0) return r;
  return nullptr;
}
