#pragma once
// The link between a query and the controls that show it (a form's "DS_"
// component). Controls bind to a data source and a field name; the source
// turns the query's notifications into Qt signals, and rebinding the source
// to another query rebinds every control on it.

#include <cstddef>
#include <memory>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>

#include "korva/dataset/query.h"

namespace korva::widgets {

// A query as a component of a form ("Q_Origem"): owned by the form like any
// other component, so the data sources on it learn when it goes.
class QueryComponent : public QObject {
    Q_OBJECT
public:
    explicit QueryComponent(QObject* parent = nullptr, const std::string& databaseName = "Data_Base")
        : QObject(parent), query_(databaseName) {}
    dataset::Query& query() { return query_; }
    dataset::Query* operator->() { return &query_; }

private:
    dataset::Query query_;
};

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    dataset::Query* dataSet() const { return query_; }
    // A query component: the source lets go of it when it is destroyed.
    void setDataSet(QueryComponent* component);
    // A plain query, which must outlive the source or be unbound first.
    void setDataSet(dataset::Query* query);
    void setDataSet(std::nullptr_t) { bind(nullptr, nullptr); }

    // The field by name on the bound, open query; null otherwise.
    dataset::Field* field(const QString& name) const;
    bool active() const { return query_ && query_->active(); }
    // Puts the query in edit when it browses (typing into a control does).
    void edit();

Q_SIGNALS:
    void rebound();  // another query, or none
    void openedOrClosed();
    void rowsChanged();                               // rows added, removed, re-read
    void fieldChanged(korva::dataset::Field* field);  // null: the whole record
    void scrolled();
    void stateChanged();

private:
    class Link;
    void bind(dataset::Query* query, QueryComponent* component);

    dataset::Query* query_ = nullptr;
    QPointer<QueryComponent> component_;
    QMetaObject::Connection componentGone_;
    std::unique_ptr<Link> link_;
};

}  // namespace korva::widgets
