#pragma once
// The progress of a load on the loading thread, owned by the operation that shows it: each
// object read (or skipped) advances it by one, and the output receives the done fraction
// scaled by the load's weight.
class LoadProgress
{
  public:
    LoadProgress(float* output, float weight) : m_Output(output), m_Weight(weight) {}

    void AddToTotal(float count) { m_Total += count; }
    // done = min(done + count, total); the output receives done × weight / total, or 1 when
    // there is nothing to do.
    void Advance(float count);

    float GetTotal() const { return m_Total; }
    float GetDone() const { return m_Done; }

  private:
    float* m_Output;
    float m_Weight;
    float m_Total = 0;
    float m_Done = 0;
};
