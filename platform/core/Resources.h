// Files under resources/ are embedded into the program at build time and found by name and type.
#pragma once

#include <cstddef>
#include <string>

struct TEmbeddedResource {
  const char* Name;
  const char* Type;
  const unsigned char* Data;
  size_t Size;
};

// The table written by the build; ends with an entry whose Name is null.
extern const TEmbeddedResource EmbeddedResources[];

// Looks a resource up by name and type (ASCII case ignored); null when there is none.
const TEmbeddedResource* FindResource(const std::string& Name, const std::string& Type);
