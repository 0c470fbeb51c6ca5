#pragma once
// The progress record of a loading operation, used by the thread that runs it: work items are
// added to its total as they become known and counted off as they finish (each object read or
// skipped, each procedural material generated); after each advance the output receives the done
// fraction scaled by the load's weight.
class LoadProgress
{
  public:
    explicit LoadProgress(float* output = nullptr, float weight = 1.0f) : m_Output(output), m_Weight(weight) {}

    void SetOutput(float* output) { m_Output = output; }
    void SetWeight(float weight) { m_Weight = weight; }

    void AddToTotal(float count) { m_Total += count; }
    // done = min(done + count, total) (back when count is negative); the output receives
    // done × weight / total, or 1 when there is nothing to do.
    void Advance(float count);

    float GetTotal() const { return m_Total; }
    float GetDone() const { return m_Done; }

  private:
    float* m_Output;
    float m_Weight;
    float m_Total = 0;
    float m_Done = 0;
};
