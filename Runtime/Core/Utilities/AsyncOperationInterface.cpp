#include "Runtime/Core/Utilities/AsyncOperationInterface.h"

namespace
{
AsyncOperationInterface g_NoOperations;
AsyncOperationInterface* g_Operations = nullptr;
} // namespace

AsyncOperationInterface& GetAsyncOperationInterface()
{
    return g_Operations ? *g_Operations : g_NoOperations;
}

void SetAsyncOperationInterface(AsyncOperationInterface* operations)
{
    g_Operations = operations;
}
