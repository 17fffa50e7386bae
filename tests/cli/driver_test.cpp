// The dravmor driver as a user runs it: init, sql and run.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/pg_cluster.h"
#include "tests/support/test_database.h"

namespace dravmor {
namespace {

struct Output {
  int code;
  std::string out;
};

// Runs a shell command line; stderr joins stdout.
Output Shell(const std::string& line) {
  std::string command = line + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  int status = pclose(pipe);
  return {WEXITSTATUS(status), out};
}

// Runs the driver with a shell command line tail.
Output Driver(const std::string& args) { return Shell(std::string(DRAVMOR_CLI_PATH) + " " + args); }

std::vector<nlohmann::json> Lines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    lines.push_back(nlohmann::json::parse(out.substr(pos, end - pos)));
    pos = end == std::string::npos ? out.size() : end + 1;
  }
  return lines;
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = dir_.File("shop.db");
    Output init = Drive("init " + db_);
    ASSERT_EQ(init.code, 0) << init.out;
    EXPECT_EQ(Lines(init.out).at(0)["ok"], true);
  }
  // The driver with this test's own settings store.
  Output Drive(const std::string& args) {
    return Driver("--settings " + dir_.File("settings.json") + " " + args);
  }
  std::string Script(const std::string& json) {
    std::string path = dir_.File("script.json");
    std::ofstream(path) << json;
    return path;
  }
  testing::TempDir dir_;
  std::string db_;
};

TEST_F(DriverTest, InitUpgradesAndUpgradeCanBeRepeated) {
  Output again_init = Drive("init " + db_);
  EXPECT_EQ(again_init.code, 1);
  EXPECT_NE(again_init.out.find("exists"), std::string::npos);
  Output tables = Drive("sql " + db_ + " \"SELECT COUNT(*) FROM CAD\"");
  ASSERT_EQ(tables.code, 0) << tables.out;  // a table only the upgrade creates
  Output seeds = Drive("sql " + db_ + " \"SELECT COUNT(*) FROM 单元图库\"");
  ASSERT_EQ(seeds.code, 0) << seeds.out;
  Output again = Drive("upgrade " + db_);
  ASSERT_EQ(again.code, 0) << again.out;
  EXPECT_EQ(Lines(again.out).back()["failed_steps"], 0);
  EXPECT_EQ(Drive("sql " + db_ + " \"SELECT COUNT(*) FROM 单元图库\"").out, seeds.out);
  std::ifstream settings(dir_.File("settings.json"));
  EXPECT_TRUE(settings.good());  // the back-fill marker went to our store

  Output bad_option = Drive("init " + dir_.File("b.db") + " --lvsu abc");
  EXPECT_EQ(bad_option.code, 2);
  EXPECT_NE(bad_option.out.find("--lvsu"), std::string::npos);
  EXPECT_FALSE(std::ifstream(dir_.File("b.db")).good());  // refused before creating anything
  EXPECT_EQ(Drive("upgrade " + dir_.File("missing.db")).code, 1);
}

TEST_F(DriverTest, FailedUpgradeStepsAreEachALineAndTheExitCode) {
  ASSERT_EQ(Drive("sql " + db_ + " \"DROP TABLE 厂家\"").code, 0);
  Output upgrade = Drive("upgrade " + db_);
  EXPECT_EQ(upgrade.code, 1);
  auto lines = Lines(upgrade.out);
  ASSERT_EQ(lines.size(), 4u) << upgrade.out;  // three skipped ADDs, then the summary
  EXPECT_EQ(lines[0]["failed_step"], "ALTER TABLE 厂家 Add CJSuoDing Integer");
  EXPECT_NE(lines[0]["error"]["text"].get<std::string>().find("厂家"), std::string::npos);
  EXPECT_EQ(lines[3]["ok"], false);
  EXPECT_EQ(lines[3]["failed_steps"], 3);
}

TEST_F(DriverTest, SqlPrintsRowsOrOk) {
  Output insert = Drive("sql " + db_ + " \"INSERT INTO 厂家 (Cj_ID, BianMa) VALUES(7, 'X''Y')\"");
  ASSERT_EQ(insert.code, 0) << insert.out;
  EXPECT_EQ(Lines(insert.out)[0], nlohmann::json({{"ok", true}}));
  Output select = Drive("sql " + db_ + " \"SELECT TOP 1 Cj_ID, BianMa FROM 厂家\"");
  ASSERT_EQ(select.code, 0) << select.out;
  EXPECT_EQ(Lines(select.out)[0],
            nlohmann::json::parse(R"({"fields":["Cj_ID","BianMa"],"rows":[[7,"X'Y"]]})"));
  Output del = Drive("sql " + db_ + " \"DELETE * FROM 厂家\" --sqlserver");
  EXPECT_EQ(del.code, 0) << del.out;
  Output bad = Drive("sql " + db_ + " \"SELECT * FROM nope\"");
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.out.find("nope"), std::string::npos);
  Output missing = Drive("sql " + dir_.File("missing.db") + " \"SELECT 1\"");
  EXPECT_EQ(missing.code, 1);
}

TEST_F(DriverTest, RunPrintsEventsAndReturns) {
  std::string script = Script(R"([
    {"new":"f","class":"ServerForFactory"},
    {"call":"f.Connect","args":["ignored"]},
    {"call":"f.SetSQLSERVER","args":[true]},
    {"call":"f.AddFactory","args":[null,0],
     "form":{"txtfactoryinfo[0].Text":"A1","txtfactoryinfo[1].Text":"Alpha","txtfactoryinfo[2].Text":"A"}},
    {"call":"f.AddFactory","args":["$form",0],
     "form":{"txtfactoryinfo[0].Text":"A1","txtfactoryinfo[1].Text":"x","txtfactoryinfo[2].Text":"x"}},
    {"call":"f.GetFactory","args":["a",2,2]}
  ])");
  Output run = Drive("run " + db_ + " " + script);
  ASSERT_EQ(run.code, 0) << run.out;
  auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 8u) << run.out;
  EXPECT_EQ(lines[0]["object"], "f");
  EXPECT_EQ(lines[0]["byref"][0], db_);  // Connect used the driver's connection
  EXPECT_EQ(lines[2]["event"], "rsResult");
  EXPECT_EQ(lines[2]["args"][0]["rows"][0][1], "A1");
  EXPECT_EQ(lines[4]["event"], "BianMaChongFu");
  EXPECT_EQ(lines[6]["event"], "rsResult");
  EXPECT_EQ(lines[7]["byref"], nlohmann::json::parse(R"(["a",2])"));
  EXPECT_EQ(lines[7]["return"]["rows"].size(), 1u);
}

TEST_F(DriverTest, ConnectionPlaceholderNamesTheDriversDatabase) {
  std::string script = Script(R"([
    {"new":"d","class":"ServerForDrawing"},
    {"call":"d.AddWindow","args":[5,2,"drawn",0,"","$connection",null]}
  ])");
  Output run = Drive("run " + db_ + " " + script);
  ASSERT_EQ(run.code, 0) << run.out;
  EXPECT_EQ(Lines(run.out).at(0)["byref"][0], db_);
  Output row = Drive("sql " + db_ + " \"SELECT TkShuoMing FROM 图库 WHERE TK_ID=5\"");
  EXPECT_EQ(Lines(row.out).at(0)["rows"][0][0], "drawn") << row.out;
}

TEST_F(DriverTest, BadScriptsAreErrorsNotCrashes) {
  EXPECT_EQ(Drive("run " + db_ + " " + Script("[{\"new\":\"f\",\"class\":\"Nope\"}]")).code, 1);
  Output not_json = Drive("run " + db_ + " " + Script("[\n  {\"new\": \"f\",\n   class}]"));
  EXPECT_EQ(not_json.code, 1);
  EXPECT_NE(not_json.out.find("line 3, column 4"), std::string::npos) << not_json.out;
  Output object_arg = Drive("run " + db_ + " " + Script(R"([{"new":"f","class":"ServerForFactory"},
    {"call":"f.GetFactory","args":[{"code":"x"},2,2]}])"));
  EXPECT_EQ(object_arg.code, 1);
  EXPECT_NE(object_arg.out.find("argument 1 (BianMa)"), std::string::npos) << object_arg.out;
  Output unknown = Drive("run " + db_ + " " +
                          Script(R"([{"new":"f","class":"ServerForFactory"},{"call":"f.Fly"}])"));
  EXPECT_EQ(unknown.code, 1);
  EXPECT_NE(unknown.out.find("Fly"), std::string::npos);
  Output missing_arg = Drive("run " + db_ + " " +
                              Script(R"([{"new":"f","class":"ServerForFactory"},{"call":"f.DelFactory"}])"));
  EXPECT_EQ(missing_arg.code, 1);
  EXPECT_NE(missing_arg.out.find("Argument not optional"), std::string::npos);
  EXPECT_EQ(Drive("run " + db_ + " " + dir_.File("none.json")).code, 1);
}

TEST_F(DriverTest, HabitsOfTheField) {
  Output help = Driver("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("usage: dravmor", 0), 0u);
  EXPECT_EQ(Driver("--version").out, "dravmor 2.0.0\n");
  for (const char* bad : {"frobnicate", "--frobnicate", "classes --jsno", "sql x y --mysql"}) {
    Output usage = Driver(bad);
    EXPECT_EQ(usage.code, 2) << bad;
    std::string named = std::string(bad).substr(std::string(bad).rfind(' ') + 1);
    EXPECT_NE(usage.out.find("'" + named + "'"), std::string::npos) << usage.out;
  }
  // "-" reads the script, or the statement, from standard input.
  std::string script = Script(R"([{"new":"f","class":"ServerForFactory"},
    {"call":"f.Connect","args":[""]},{"call":"f.GetFactory","args":["",2,2]}])");
  Output piped = Drive("run " + db_ + " - < " + script);
  EXPECT_EQ(piped.code, 0) << piped.out;
  EXPECT_EQ(Lines(piped.out).size(), 3u);  // Connect, the list event, the return
  std::ofstream(dir_.File("count.sql")) << "SELECT COUNT(*) FROM 厂家;\n";
  Output sql = Drive("sql " + db_ + " - < " + dir_.File("count.sql"));
  EXPECT_EQ(Lines(sql.out).at(0)["rows"], nlohmann::json::parse("[[0]]")) << sql.out;
}

// A script whose database cannot be opened fails at its Connect; one whose
// methods reported failures through Accesserror ends with code 3.
TEST_F(DriverTest, RunExitCodesTellFailures) {
  std::string script = Script(R"([{"new":"f","class":"ServerForFactory"},
    {"call":"f.Connect","args":[""]},{"call":"f.GetFactory","args":["",2,2]}])");
  Output missing = Drive("run " + dir_.File("missing.db") + " " + script);
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.out.find("Connect failed"), std::string::npos) << missing.out;
  EXPECT_EQ(missing.out.find("\"return\":{\"fields\""), std::string::npos);  // stopped there
  Output reported = Drive("run " + db_ + " " + Script(R"([{"new":"f","class":"ServerForFactory"},
    {"call":"f.Connect","args":[""]},{"call":"f.DelFactory","args":["x"]}])"));
  EXPECT_EQ(reported.code, 1);  // a type mismatch reaches the caller
  Output accesserror = Drive("run " + db_ + " " + Script(R"([{"new":"f","class":"ServerForFactory"},
    {"call":"f.Connect","args":[""]},{"call":"f.AddFactory","args":[null,0]}])"));
  EXPECT_EQ(accesserror.code, 3) << accesserror.out;
  EXPECT_NE(accesserror.out.find("Accesserror"), std::string::npos);
  // The purchase order's completion notice comes as an Accesserror naming
  // no operation: no failure.
  Output notice = Drive("run " + db_ + " " + Script(R"([{"new":"x","class":"ServerForXingCai"},
    {"call":"x.Connect","args":[""]},{"call":"x.UpdateBaoDanRQRENCJ","args":[5,"","","3"]}])"));
  EXPECT_EQ(notice.code, 0) << notice.out;
  EXPECT_NE(notice.out.find(R"("args":["5",5,"5",5])"), std::string::npos) << notice.out;
}

// Passwords never reach the screen: not in Connect's echo, not in errors.
TEST_F(DriverTest, PasswordsAreMasked) {
  const std::string server =
      "\"Provider=SQLOLEDB;Data Source=127.0.0.1,1;Initial Catalog=x;User ID=u;Password=s3cret\"";
  std::string script = Script(R"([{"new":"f","class":"ServerForFactory"},{"call":"f.Connect","args":[""]}])");
  for (const std::string& command :
       {"run " + server + " " + script, "sql " + server + " \"SELECT 1\"",
        "run \"postgresql://u:s3cret@127.0.0.1:1/x?connect_timeout=2\" " + script}) {
    Output out = Drive(command);
    EXPECT_EQ(out.code, 1) << command;
    EXPECT_EQ(out.out.find("s3cret"), std::string::npos) << out.out;
  }
  Output echoed = Drive("run " + server + " " + script);
  EXPECT_NE(echoed.out.find("Password=****"), std::string::npos) << echoed.out;
}

// The README's first command, run again, keeps the database it made.
TEST_F(DriverTest, DemoNeverRemovesAnExistingDatabase) {
  auto contents = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = contents(db_);
  Output demo = Shell(std::string(DRAVMOR_TEST_DATA) + "/../../scripts/demo.sh " + db_);
  EXPECT_EQ(demo.code, 1);
  EXPECT_NE(demo.out.find("exists and is kept"), std::string::npos) << demo.out;
  EXPECT_EQ(contents(db_), before);
}

// The profile add asks before storing a code twice: a scripted yes stores
// it, a question the script did not answer is the step's error and stores
// nothing.
std::string ProfileScript(const std::string& answers) {
  const std::string form = R"js("form":{"txtXingCaiInfo[0].Text":"K'60","txtXingCaiInfo[1].Text":"Frame",
     "txtXingCaiInfo[2].Text":"1.2","txtXingCaiInfo[3].Text":"6000","txtXingCaiInfo[4].Text":"12",
     "txtXingCaiInfo[5].Text":"白色","txtXingCaiInfo[6].Text":"1.4","txtXingCaiInfo[7].Text":"100",
     "txtGuiZheng.Text":"50","cmbLeiBie.ListIndex":0,"cmbLeiBie.ItemData(0)":20,
     "lstDalei.ListIndex":0,"lstDalei.ItemData(0)":1,"optGangChen[0].Value":false,
     "opttongyong[0].Value":true,"lstxilie.ListCount":0})js";
  return R"js([
    {"new":"f","class":"ServerForFactory"},
    {"call":"f.Connect","args":[""]},
    {"call":"f.ExecuteToXL","args":["INSERT INTO 类别 (LB_ID, MingCheng) VALUES(20, 'Frame')"]},
    {"new":"x","class":"ServerForXingCai"},
    {"call":"x.Connect","args":[""]},
    {"call":"x.SetXLID","args":[10,1]},
    {"call":"x.AddXingCai","args":["$form"],)js" + form + R"js(},
    {"call":"x.AddXingCai","args":["$form"],)js" + answers + form + R"js(}
  ])js";
}

TEST_F(DriverTest, ProfileDuplicateAnsweredYesIsStoredTwice) {
  Output run = Drive("run " + db_ + " " + Script(ProfileScript(R"("answers":["yes"],)")));
  ASSERT_EQ(run.code, 0) << run.out;
  auto lines = Lines(run.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3]["prompt"]["title"], "操作提示");
  EXPECT_EQ(lines[lines.size() - 3]["prompt"]["answer"], "yes");
  EXPECT_EQ(lines[lines.size() - 2]["args"][0]["rows"].size(), 2u);
}

TEST_F(DriverTest, ProfileDuplicateWithoutAnAnswerIsTheStepsErrorAndWritesNothing) {
  Output run = Drive("run " + db_ + " " + Script(ProfileScript("")));
  EXPECT_EQ(run.code, 1) << run.out;
  auto lines = Lines(run.out);
  ASSERT_GE(lines.size(), 2u);
  const auto& prompt = lines[lines.size() - 2];
  EXPECT_EQ(prompt["prompt"]["text"],
            "这条型材信息已经输入过了，您可以找到通用到这里即可。在这里也输入点击是，否则点击否。");
  EXPECT_TRUE(prompt["prompt"]["answer"].is_null());
  EXPECT_EQ(lines.back()["call"], "AddXingCai");
  EXPECT_NE(lines.back()["error"]["text"].get<std::string>().find("question(s) had no answer"),
            std::string::npos);
  Output count = Drive("sql " + db_ + " \"SELECT COUNT(*) FROM 型材\"");
  EXPECT_EQ(Lines(count.out).at(0)["rows"], nlohmann::json::parse("[[1]]"));
}

// A server database is made, refused a second time once it has tables, and
// queried like a file (the scripts' outputs are compared by the backend
// differential test).
TEST_F(DriverTest, ServerDatabaseIsInitialisedOnceAndQueried) {
  testing::PgCluster* cluster = testing::PgCluster::Shared();
  if (!cluster->available()) GTEST_SKIP() << "PostgreSQL tests skipped: " << cluster->why_unavailable();
  ASSERT_TRUE(cluster->CreateDatabase("driver_" + std::to_string(::getpid())).ok());
  std::string server = "\"" + cluster->ConnectionString("driver_" + std::to_string(::getpid())) + "\"";
  Output init = Drive("init " + server);
  EXPECT_EQ(init.code, 0) << init.out;
  EXPECT_EQ(Lines(init.out).back()["failed_steps"], 0);
  EXPECT_EQ(Drive("init " + server).code, 1);
  ASSERT_EQ(Drive("sql " + server + " \"INSERT INTO 厂家 (Cj_ID, BianMa) VALUES(7, 'FS02')\"").code, 0);
  Output sql = Drive("sql " + server + " \"SELECT TOP 1 BianMa FROM 厂家 WHERE BianMa LIKE 'fs%'\"");
  EXPECT_EQ(Lines(sql.out).at(0)["rows"], nlohmann::json::parse(R"([["FS02"]])"));
}

}  // namespace
}  // namespace dravmor
