#include "Runtime/Core/Memory/VantuDefaultAllocatorDefinitions.h"

template class VantuDefaultAllocator<LowLevelAllocator>;
