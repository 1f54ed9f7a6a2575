#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>

#include <initializer_list>
#include <memory>
#include <vector>

// Qt's model tester on the models of a test function (a list and its proxy), failing the test
// when one breaks the model contract: watch() once they are made, clear() before they go.
class ModelTesters
{
public:
    void watch(std::initializer_list<QAbstractItemModel*> models)
    {
        for (QAbstractItemModel* model : models)
            m_testers.push_back(
                std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    }

    // The last watched goes first: a proxy before its source.
    void clear()
    {
        while (!m_testers.empty())
            m_testers.pop_back();
    }

private:
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
};
