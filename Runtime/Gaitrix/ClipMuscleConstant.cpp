#include "Runtime/Gaitrix/ClipMuscleConstant.h"

namespace gaitrix
{
ClipMuscleConstant::ClipMuscleConstant()
{
    // No muscle curve is mapped until the animator's builder fills the table.
    for (int i = 0; i < kIndexCount; ++i)
        m_IndexArray[i] = -1;
}
} // namespace gaitrix
