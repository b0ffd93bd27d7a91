// The overview text, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/UpdaterFixture.h"

namespace {

using zevtest::Sjis;

class Overview : public zevtest::UpdaterTest {
protected:
    // A plan of targets with the given install state and description.
    std::string Build(const std::vector<std::pair<bool, std::string>>& targets, int* installed)
    {
        // Fills the plan directly, without script or registry, so a test can combine install
        // states and descriptions freely. The names are T0, T1 and so on, by position.
        CUpdaterDlg dlg;
        for (size_t i = 0; i < targets.size(); i++) {
            // The list takes over the new entry; it is then filled in place through the reference
            // that ElementAt returns.
            dlg.Targets().AddTail(new TargetEntry);
            TargetEntry& t = dlg.Targets().ElementAt(static_cast<int>(i));
            t.m_name = ("T" + std::to_string(i)).c_str();
            t.m_installed = targets[i].first;
            t.m_description = targets[i].second.c_str();
        }
        // The text is copied into the returned string before the dialog goes out of scope.
        return dlg.BuildOverviewText(installed).GetBuffer();
    }
};

TEST_F(Overview, WorkedExample)
{
    // Quotes keep the spaces of the first name and description together. The second line has none,
    // so its name ends at the space and Version_1.5 needs the underscore.
    WriteScript("REG Software\\Sample\\PhotoTool \"Photo Tool\" \"Image viewer,Version 2.0 to 2.1\"\r\n"
                "REG Software\\Sample\\TextPad TextPad Editor,Version_1.5\r\n");
    SetInstallPath("Software\\Sample\\PhotoTool", "C:\\Apps\\PhotoTool\\phototool.exe");
    auto dlg = LoadedDialog();
    // Starts at -1, a count that cannot occur, so the expectation fails if the function leaves it
    // unset.
    int installed = -1;
    std::string text = dlg->BuildOverviewText(&installed).GetBuffer();
    EXPECT_EQ(installed, 1);
    EXPECT_EQ(text, Sjis("○ Photo Tool\r\n"
                         "\tImage viewer\r\n"
                         "\tVersion 2.0 to 2.1\r\n"
                         "\r\n"
                         "× TextPad\r\n"
                         "\tEditor\r\n"
                         "\tVersion_1.5\r\n"));
    // The test wrote only PhotoTool's key. The directory found here and the existence of TextPad's
    // key both come from the registry lookup, which creates a missing key.
    EXPECT_EQ(std::string(dlg->Targets().ElementAt(0).m_installDir.GetBuffer()), "C:\\Apps\\PhotoTool\\");
    EXPECT_TRUE(KeyExists("Software\\Sample\\TextPad"));
}

// A comma ends a piece, and a piece becomes a tab, its text and CR LF. Empty pieces keep their
// line, except after the last comma: "a,,b" gives three lines, "a," gives one, and "," gives one
// holding just the tab.
struct DescriptionCase {
    std::string description;
    std::string lines;  // what follows the name line
};

class OverviewDescriptions : public Overview, public ::testing::WithParamInterface<DescriptionCase> {};

TEST_P(OverviewDescriptions, OneLinePerPiece)
{
    int installed = 0;
    std::string text = Build({{false, GetParam().description}}, &installed);
    EXPECT_EQ(text, Sjis("× T0\r\n") + GetParam().lines) << "description: " << GetParam().description;
}

// No name generator is given, so GoogleTest names these cases by their index, from 0 to 6.
INSTANTIATE_TEST_SUITE_P(Pieces, OverviewDescriptions,
                         ::testing::Values(DescriptionCase{"", ""}, DescriptionCase{"a", "\ta\r\n"},
                                           DescriptionCase{"a,,b", "\ta\r\n\t\r\n\tb\r\n"},
                                           DescriptionCase{"a,", "\ta\r\n"}, DescriptionCase{",a", "\t\r\n\ta\r\n"},
                                           DescriptionCase{",", "\t\r\n"},
                                           DescriptionCase{Sjis("表示,ソフト"), Sjis("\t表示\r\n\tソフト\r\n")}));

TEST_F(Overview, EmptyPlanGivesEmptyText)
{
    int installed = -1;
    EXPECT_EQ(Build({}, &installed), "");
    EXPECT_EQ(installed, 0);
}

TEST_F(Overview, OneEmptyLineBetweenTargetsNoneAfterTheLast)
{
    int installed = -1;
    // T0 and T2 have no description, so the separating empty line directly follows T0's name, and
    // the text ends right after T2's.
    std::string text = Build({{true, ""}, {false, "d"}, {true, ""}}, &installed);
    EXPECT_EQ(installed, 2);
    EXPECT_EQ(text, Sjis("○ T0\r\n\r\n× T1\r\n\td\r\n\r\n○ T2\r\n"));
}

}  // namespace
