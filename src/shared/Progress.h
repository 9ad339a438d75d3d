#pragma once

#include <QString>

// How a long run reports its progress and learns that the user asked it to
// stop. The program shows it in the progress window; quorix-cli and tests
// pass a silent one.
class Progress
{
public:
    virtual ~Progress() = default;

    virtual void Start(const QString &caption, bool showCancelButton, int total, bool showOverallBar) = 0;
    virtual void StartSecondLevel(int total) = 0;
    virtual void SetText(const QString &text) = 0;
    virtual void SetTextAndTotal(const QString &text, int total) = 0;
    virtual void Step() = 0;
    virtual void StepSecondLevel() = 0;
    virtual bool Cancelled() const = 0;
    virtual void Finish() = 0;
};

// Counts and never stops a run.
class SilentProgress : public Progress
{
public:
    void Start(const QString &, bool, int total, bool) override { counter = 0, totalSteps = total; }
    void StartSecondLevel(int) override {}
    void SetText(const QString &) override {}
    void SetTextAndTotal(const QString &, int total) override { counter = 0, totalSteps = total; }
    void Step() override { ++counter; }
    void StepSecondLevel() override {}
    bool Cancelled() const override { return false; }
    void Finish() override {}

    int counter = 0;
    int totalSteps = 0;
};

// The percentage of count in total, 0 for an empty total.
inline int ProgressPercentage(int count, int total)
{
    if (total <= 0)
        return 0;
    const qint64 percentage = qint64(count) * 100 / total;
    return int(qBound(qint64(0), percentage, qint64(100)));
}
