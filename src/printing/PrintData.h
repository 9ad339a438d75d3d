#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class ClientDataset;

// The rows a job prints, read by field name. Jobs take their data through
// this, so a caller can hand them a dataset or plain rows it built itself.
class PrintData
{
public:
    virtual ~PrintData() = default;
    virtual int rowCount() const = 0;
    // The field of that name (without regard to case), or -1.
    virtual int fieldIndex(const QString &name) const = 0;
    virtual QVariant value(int row, int field) const = 0;
    // A field of -1/0 values that prints "Ja" or nothing.
    virtual bool isBooleanField(int) const { return false; }
    QVariant value(int row, const QString &name) const;
};

// The visible rows of a dataset, in its index order and through its filter.
class DatasetPrintData : public PrintData
{
public:
    explicit DatasetPrintData(const ClientDataset &dataset);
    int rowCount() const override;
    int fieldIndex(const QString &name) const override;
    QVariant value(int row, int field) const override;
    bool isBooleanField(int field) const override;

private:
    const ClientDataset &dataset;
};

// Rows a caller built: field names and one list of values per row.
class TablePrintData : public PrintData
{
public:
    explicit TablePrintData(const QStringList &fields = {});
    void addRow(const QVariantList &values) { rows << values; }
    void setBooleanFields(const QStringList &names);

    int rowCount() const override { return int(rows.size()); }
    int fieldIndex(const QString &name) const override;
    QVariant value(int row, int field) const override;
    bool isBooleanField(int field) const override { return booleans.contains(field); }

private:
    QStringList fields;
    QList<QVariantList> rows;
    QList<int> booleans;
};
