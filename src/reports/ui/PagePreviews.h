#pragma once

#include "reports/CombiLayout.h"
#include "reports/LabelGeometry.h"

#include <QWidget>

class QPainter;

// A page drawn to scale in the widget: the largest of 4/4, 4/5, 4/6, ... of
// its size on screen that fits.
class PagePreview : public QWidget
{
    Q_OBJECT

public:
    explicit PagePreview(QWidget *parent = nullptr);

    void setPage(const PrinterPage &page);
    const PrinterPage &page() const { return shownPage; }
    // The scale of the last drawing, for tests.
    double scale() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Draws what lies on the page; the painter works in hundredths of a cm.
    virtual void paintContents(QPainter &painter) = 0;
    // A rectangle on the page in hundredths of a cm.
    static QRectF pageRect(int left, int top, int width, int height);

private:
    double pixelsPerHundredth() const;

    PrinterPage shownPage;
};

// The label sheet: the page, every label, and the printable area dotted.
class LabelSheetPreview : public PagePreview
{
    Q_OBJECT

public:
    using PagePreview::PagePreview;
    void setSheet(const EtiketIndeling &geometry, const PrinterPage &page);

protected:
    void paintContents(QPainter &painter) override;

private:
    EtiketIndeling sheet;
};

// The blocks of a combined form: title red, free text green, invoice lines
// yellow, address grey, acceptgiro blue.
class CombiPreview : public PagePreview
{
    Q_OBJECT

public:
    using PagePreview::PagePreview;
    void setForm(CombiKind kind, const CombiLayout &layout, const PrinterPage &page);

protected:
    void paintContents(QPainter &painter) override;

private:
    CombiKind kind = CombiKind::Invoices;
    CombiLayout shownLayout;
};
