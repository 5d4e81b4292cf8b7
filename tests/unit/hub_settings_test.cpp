// A facility server's settings: what is wrong before the network is asked,
// and the settings file's text both ways.
#include "hub_settings.h"

#include <gtest/gtest.h>

namespace {

HubSettings complete(std::string url) {
  return {std::move(url), "kettavo", "device-01", "s3cret pass", "", ""};
}

TEST(HubSettings, AddressesAreCheckedBeforeAnyNetwork) {
  const struct {
    const char* url;
    HubProblem problem;
  } cases[] = {
      {"https://hub.example:6984", HubProblem::none},
      {"https://hub.example/couch/", HubProblem::none},
      {"https://[fd00::5]:6984", HubProblem::none},
      {"http://localhost:5984", HubProblem::none},
      {"http://127.0.0.1:5984/", HubProblem::none},
      {"http://[::1]:5984", HubProblem::none},
      {"HTTP://hub.example", HubProblem::bad_address},  // schemes as written by the form: lower case
      {"http://hub.example:5984", HubProblem::needs_https},
      {"http://192.168.0.10:5984", HubProblem::needs_https},
      {"http://localhost.hub.example", HubProblem::needs_https},
      {"hub.example:6984", HubProblem::bad_address},
      {"ftp://hub.example", HubProblem::bad_address},
      {"https://", HubProblem::bad_address},
      {"https://:6984", HubProblem::bad_address},
      {"https://hub.example:", HubProblem::bad_address},
      {"https://hub.example:99999", HubProblem::bad_address},
      {"https://hub.example:12x", HubProblem::bad_address},
      {"https://admin:pw@hub.example", HubProblem::bad_address},
      {"https://device-01@hub.example", HubProblem::bad_address},
      {"https://hub example", HubProblem::bad_address},
      {"https://[::1", HubProblem::bad_address},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validate_hub_settings(complete(c.url)).problem, c.problem) << c.url;
  }
}

TEST(HubSettings, NamesTheFirstMissingField) {
  HubSettings settings = complete("https://hub.example");
  settings.user = "  ";
  EXPECT_EQ(validate_hub_settings(settings), (HubCheck{HubProblem::missing_field, "hub_user_label"}));
  settings.url.clear();
  EXPECT_EQ(validate_hub_settings(settings), (HubCheck{HubProblem::missing_field, "hub_url_label"}));
  settings = complete("https://hub.example");
  settings.password.clear();
  EXPECT_EQ(validate_hub_settings(settings).field, "hub_password_label");
}

TEST(HubSettings, FileTextRoundTripsAndCanLeaveThePasswordOut) {
  const HubSettings settings{"https://hub.example:6984", "kettavo", "device-01", " pass word ",
                             "sha256//AbC=", "태블릿 3"};
  const auto back = hub_settings_from_json(hub_settings_to_json(settings, true));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, settings);

  const std::string without = hub_settings_to_json(settings, false);
  EXPECT_EQ(without.find("pass word"), std::string::npos);
  const auto read = hub_settings_from_json(without);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->password.empty());
  EXPECT_EQ(read->device_name, "태블릿 3");
}

TEST(HubSettings, RefusesTextsThatAreNoSettings) {
  for (const char* text : {"", "[]", "\"x\"", "{\"url\": 5}", "{\"url\":\"a\"", "{\"user\":[]}"}) {
    EXPECT_FALSE(hub_settings_from_json(text)) << text;
  }
  const auto partial = hub_settings_from_json(R"({"url":" https://hub.example ","extra":1})");
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->url, "https://hub.example");
  EXPECT_EQ(validate_hub_settings(*partial).field, "hub_database_label");
}

}  // namespace
