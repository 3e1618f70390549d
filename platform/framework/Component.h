#pragma once
#include "platform/core/Component.h"
