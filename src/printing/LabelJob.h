#pragma once

#include "FieldValues.h"
#include "PrintJob.h"
#include "reports/LabelGeometry.h"

#include <QList>

class PrintData;

// One field of a label definition (ETIKET): fields with the same REGEL form
// one printed line, in VOLGNR order.
struct LabelFieldDefinition
{
    int regel = 0;
    int volgnr = 0;
    int letters = 0;
    QString expression;
    QString attributes;
};

struct LabelJobOptions
{
    QString title;
    bool withFrames = false; // "Kaders ook afdrukken op papier"
    bool trialPage = false;  // one sheet only
    bool centred = false;    // each line centred on the label
    int startPosition = 1;   // the first label used on the first sheet, from 1
};

// Address labels on sheets of the definition's geometry: lanes across, rows
// down, each label's lines centred vertically, the Kix line drawn as bars.
class LabelJob : public PrintJob
{
public:
    LabelJob(const EtiketIndeling &geometry, const QList<LabelFieldDefinition> &fields, const PrintData &data,
             const LabelJobOptions &options);

    QString title() const override { return options.title; }
    bool landscape() const override { return geometry.landscape; }
    PrintResult run(CanvasBackend &backend, const PageArea &page, Progress *progress) override;

    // After run: the font size and line height the labels got.
    double fontSize() const { return font.size; }
    double lineHeight() const { return height; }

    // Where label number index (from 0) of a sheet lies: its top left corner.
    QPointF labelOrigin(int index) const;

private:
    struct Line
    {
        QList<LabelFieldDefinition> fields;
        QList<FieldExpression> expressions;
        bool kix = false;
        int letters = 0;
    };

    QString check(const PageArea &page) const;
    void layOut();
    void printLabel(ReportCanvas &canvas, const FieldEvaluator &evaluator, int row, int counter, QPointF origin);

    EtiketIndeling geometry;
    QList<Line> lines;
    const PrintData &data;
    LabelJobOptions options;
    CanvasFont font;
    double height = 0;
};

// The printer page of an area, in hundredths of a cm.
PrinterPage PrinterPageOf(const PageArea &page);
