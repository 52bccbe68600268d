/*
 * Turns the callbacks of a dataset query into Qt signals that controls and grids listen to. The
 * link registers with one query at a time, and bind() moves it to the next and announces that with
 * rebound. The query is not owned: it has to outlive this object unless it belongs to a component,
 * whose destruction is watched.
 */
#include "korva/widgets/data/data_source.h"

namespace korva::widgets {

class DataSource::Link : public dataset::DataLink {
public:
    explicit Link(DataSource& owner) : owner_(owner) {}
    void activeChanged(dataset::Query&) override { Q_EMIT owner_.openedOrClosed(); }
    void dataSetChanged(dataset::Query&) override { Q_EMIT owner_.rowsChanged(); }
    void recordChanged(dataset::Query&, dataset::Field* f) override { Q_EMIT owner_.fieldChanged(f); }
    void scrolled(dataset::Query&) override { Q_EMIT owner_.scrolled(); }
    void stateChanged(dataset::Query&) override { Q_EMIT owner_.stateChanged(); }
    void rowsFetched(dataset::Query&, std::size_t) override { Q_EMIT owner_.rowsChanged(); }

private:
    DataSource& owner_;
};

DataSource::DataSource(QObject* parent) : QObject(parent), link_(std::make_unique<Link>(*this)) {}

DataSource::~DataSource() {
    if (query_) query_->removeLink(link_.get());
}

void DataSource::setDataSet(QueryComponent* component) { bind(component ? &component->query() : nullptr, component); }

void DataSource::setDataSet(dataset::Query* query) { bind(query, nullptr); }

void DataSource::bind(dataset::Query* query, QueryComponent* component) {
    if (query == query_) return;
    if (query_) query_->removeLink(link_.get());
    // Otherwise the former component's destruction would later clear the query bound here.
    disconnect(componentGone_);
    query_ = query;
    component_ = component;
    if (component) {
        // The query is already destroyed when this fires: only forget it.
        componentGone_ = connect(component, &QObject::destroyed, this, [this] {
            query_ = nullptr;
            Q_EMIT rebound();
        });
    }
    if (query_) query_->addLink(link_.get());
    Q_EMIT rebound();
}

dataset::Field* DataSource::field(const QString& name) const {
    if (!active() || name.isEmpty()) return nullptr;
    return query_->findField(name.toStdString());
}

void DataSource::edit() {
    // Acts only from Browse, so callers may call it before each write, also while an edit or
    // insert is under way.
    if (query_ && query_->state() == dataset::DataSetState::Browse) query_->edit();
}

}  // namespace korva::widgets
