#pragma once

#include "app/Operation.h"
#include "content/design/SQL.h"
#include "platform/sqlite/Connection.h"

/// Holds the one connection to the design database.
class SQLiteService {
public:
    using ConnectionPtr = std::shared_ptr<platform::sqlite::Connection>;

    /// Copies the database out of the bundle "design" and opens it. Throws when the bundle does not hold it.
    static void ConnectToDB();
    static void Close() { sConnection.reset(); }
    static void Reopen();

    /// Null while the database is closed.
    static const ConnectionPtr& Connection() { return sConnection; }
    static void SetConnection(ConnectionPtr connection) { sConnection = std::move(connection); }

    /// The rows of a query; none, after an error in the log, while the database is closed.
    template <platform::sqlite::Row T>
    static std::vector<T> Query(std::string_view sql, const platform::sqlite::Parameters& parameters = {})
    {
        return IsOpenFor(sql) ? sConnection->Query<T>(sql, parameters) : std::vector<T>();
    }

    template <platform::sqlite::Row T>
    static std::optional<T> QueryFirst(std::string_view sql, const platform::sqlite::Parameters& parameters = {})
    {
        return IsOpenFor(sql) ? sConnection->QueryFirst<T>(sql, parameters) : std::nullopt;
    }

    static int Scalar(std::string_view sql, const platform::sqlite::Parameters& parameters = {});

private:
    static bool IsOpenFor(std::string_view sql);

    static inline ConnectionPtr sConnection;
};

/// Runs one query of the design database from the operation queue and hands its rows to a callback.
template <platform::sqlite::Row T>
class SQLiteOperation : public Operation {
public:
    using OnSQLiteOperationComplete =
        std::function<void(const std::vector<T>& results, const platform::sqlite::Parameters& args)>;

    SQLiteOperation(std::string strQuery, OnSQLiteOperationComplete onComplete, platform::sqlite::Parameters args = {})
        : mStrQuery(std::move(strQuery)), mArgs(std::move(args)), mOnSQLiteOperationComplete(std::move(onComplete))
    {
    }

    void Execute() override
    {
        mIsDone = true;
        mResults = SQLiteService::Query<T>(mStrQuery, mArgs);
        if (mOnSQLiteOperationComplete)
            mOnSQLiteOperationComplete(mResults, mArgs);
    }

    const std::vector<T>& Results() const { return mResults; }

private:
    std::string mStrQuery;
    platform::sqlite::Parameters mArgs;
    std::vector<T> mResults;
    OnSQLiteOperationComplete mOnSQLiteOperationComplete;
};
