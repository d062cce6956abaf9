// A transaction as an object: begun by the constructor, written by commit(), and rolled back
// by the destructor when it was not committed - also when an exception leaves the scope. The
// destructor never throws. Failures to begin or commit are StoreErrors; after a failed commit
// the transaction is rolled back as it ends.
#pragma once

namespace store {

class Database;

class Transaction {
public:
    enum class Kind { Deferred, Immediate };

    explicit Transaction(Database& database, Kind kind = Kind::Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& database_;
    bool done_ = false;
};

}  // namespace store
