/*
 * Writes two awkward rows to an in-memory table and checks how binding, column mapping and
 * rollback treat them. The fixture builds the table anew for each test, one row through Insert and
 * one through plain SQL, so the tests can rely on ids 1 and 2 and on nulls in the second row.
 */
#include "platform/sqlite/Connection.h"

#include <gtest/gtest.h>

namespace platform::sqlite {
namespace {

struct Pets {
    static constexpr std::string_view kTable = "pets";

    int Id = 0;
    std::string Name;
    std::optional<std::string> Note;
    int Owner = 0;
    float Weight = 0;
    std::int64_t Chip = 0;

    // Owner is a plain int on a nullable column, so a null in it has to come back as 0.
    Columns Map()
    {
        return {{"id", Id},         {"name", Name}, {"note", Note}, {"owner", Owner, kNullable},
                {"weight", Weight}, {"chip", Chip}};
    }
};

class SqliteTest : public testing::Test {
protected:
    SqliteTest()
    {
        db.CreateTable<Pets>();
        // Id 0 leaves the key to the database, which gives 1. The chip is 2^53 + 1, which a double
        // cannot hold, so a detour through floating point would show.
        db.Insert(Pets{0, "Rex'); DROP TABLE pets; --", "", 4, 2.5f, 9'007'199'254'740'993});
        db.Execute("INSERT INTO pets (name, weight, chip) VALUES ('Tom', 1, 2);");
    }

    Connection db{":memory:", OpenMode::ReadWriteCreate};
};

TEST_F(SqliteTest, RowsComeBackAsWrittenAndNullsDoNotKeepTheRowBefore)
{
    const auto pets = db.Query<Pets>("SELECT * FROM pets;");
    ASSERT_EQ(pets.size(), 2u);
    EXPECT_EQ(pets[0].Id, 1);
    EXPECT_EQ(pets[0].Name, "Rex'); DROP TABLE pets; --");
    EXPECT_EQ(pets[0].Note, "");
    EXPECT_EQ(pets[0].Weight, 2.5f);
    EXPECT_EQ(pets[0].Chip, 9'007'199'254'740'993);
    EXPECT_EQ(pets[1].Note, std::nullopt);
    EXPECT_EQ(pets[1].Owner, 0);
}

TEST_F(SqliteTest, ColumnsMatchByNameAndTheLaterOfTwoStays)
{
    // Exercises four mismatches at once: a column name in other case, a column without a field, a
    // repeated id, and an argument without a placeholder. The weight is not selected, so it stays
    // 0 although the row holds 1.
    const auto pet =
        db.QueryFirst<Pets>("SELECT id, name AS NAME, 7 AS extra, 99 AS id FROM pets WHERE id = ?;", {2, "surplus"});
    ASSERT_TRUE(pet);
    EXPECT_EQ(pet->Name, "Tom");
    EXPECT_EQ(pet->Id, 99);
    EXPECT_EQ(pet->Weight, 0);
    EXPECT_FALSE(db.QueryFirst<Pets>("SELECT * FROM pets WHERE name = ?;", {"' OR 1 --"}));
}

TEST_F(SqliteTest, AFailedTransactionLeavesNothingBehind)
{
    // The delete succeeds before the insert fails on the taken id 1, so a count of 2 proves that
    // the delete was undone.
    EXPECT_THROW(db.RunInTransaction([&] {
        db.Execute("DELETE FROM pets WHERE id = 2;");
        db.Insert(Pets{1, "Twin", {}, 0, 0, 0});
    }),
                 Error);
    EXPECT_EQ(db.ExecuteScalar("SELECT COUNT(*) FROM pets;"), 2);
    EXPECT_THROW(db.Query<Pets>("SELECT * FROM cats;"), Error);
    EXPECT_THROW(Connection("/nonexistent/design.sqlite", OpenMode::ReadOnly), Error);
}

} // namespace
} // namespace platform::sqlite
