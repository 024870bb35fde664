// The pages' service calls reach the context's service control.
#include "app/services/program/nt_service_control.h"

#include <gtest/gtest.h>

#include "app/services/program/tests/test_context.h"

namespace qm::services {
namespace {

namespace result = platform::service_result;

TEST(NtServiceControl, CallsGoToTheContextsServiceControl) {
  TestContext context;
  // On a fresh fake the service is not installed and its status reads 0. A second install answers
  // kExists rather than 0.
  EXPECT_EQ(result::kNotInstalled, fkt_queryserviceconfig(*context));
  EXPECT_EQ(0, fkt_getservicestatus(*context));
  EXPECT_EQ(0, fkt_installservice(*context));
  EXPECT_EQ(result::kExists, fkt_installservice(*context));
  EXPECT_EQ(0, fkt_startservice(*context));
  EXPECT_EQ(platform::service_state::kRunning, fkt_getservicestatus(*context));
  EXPECT_EQ(0, fkt_stopservice(*context));
  EXPECT_EQ(0, fkt_removeservice(*context));
  // Each call is recorded once and in order, the refused second install included, so the list
  // shows that every page call reached the fake.
  EXPECT_EQ((std::vector<std::string>{"queryConfig", "status", "install", "install", "start", "status", "stop",
                                      "remove"}),
            context.serviceControl().calls);

  // A refusal set on the fake comes back unchanged as the call's result.
  context.serviceControl().refusal = result::kAccessDenied;
  EXPECT_EQ(result::kAccessDenied, fkt_installservice(*context));
}

}  // namespace
}  // namespace qm::services
