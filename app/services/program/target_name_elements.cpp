/*
 * Pairs each target-name element with the token that names it in a pattern, and empties all
 * elements at once. Code can look up a token in the table and reach the matching field through its
 * member pointer, so one loop serves all 55 elements.
 */
#include "app/services/program/target_name_elements.h"

namespace qm::services {

// QM_ELEMENT(YYYY) becomes {"YYYY", &TargetNameElements::ti_YYYY}. The token is the name exactly
// as written, so letter case is what tells mm from MM.
#define QM_ELEMENT(name) TargetNameElement{#name, &TargetNameElements::ti_##name}

const std::array<TargetNameElement, kTargetNameElementCount> kTargetNameElements = {
    QM_ELEMENT(O),  QM_ELEMENT(B),  QM_ELEMENT(C),    QM_ELEMENT(C1), QM_ELEMENT(C2), QM_ELEMENT(C3),
    QM_ELEMENT(L),  QM_ELEMENT(LL), QM_ELEMENT(LLL),  QM_ELEMENT(LLLL),
    QM_ELEMENT(F),  QM_ELEMENT(DD), QM_ELEMENT(MM),   QM_ELEMENT(YY), QM_ELEMENT(YYYY), QM_ELEMENT(HH),
    QM_ELEMENT(mm), QM_ELEMENT(SS), QM_ELEMENT(S),
    QM_ELEMENT(1),  QM_ELEMENT(2),  QM_ELEMENT(3),    QM_ELEMENT(4),  QM_ELEMENT(5),  QM_ELEMENT(6),
    QM_ELEMENT(7),  QM_ELEMENT(8),  QM_ELEMENT(9),    QM_ELEMENT(10), QM_ELEMENT(11), QM_ELEMENT(12),
    QM_ELEMENT(13), QM_ELEMENT(14), QM_ELEMENT(15),   QM_ELEMENT(16), QM_ELEMENT(17), QM_ELEMENT(18),
    QM_ELEMENT(19), QM_ELEMENT(20), QM_ELEMENT(21),   QM_ELEMENT(22), QM_ELEMENT(23), QM_ELEMENT(24),
    QM_ELEMENT(25), QM_ELEMENT(26), QM_ELEMENT(27),   QM_ELEMENT(28), QM_ELEMENT(29), QM_ELEMENT(30),
    QM_ELEMENT(31), QM_ELEMENT(32), QM_ELEMENT(33),   QM_ELEMENT(34), QM_ELEMENT(35), QM_ELEMENT(36),
};

#undef QM_ELEMENT

// Assigning a value-initialized struct leaves every member as an empty string, whether or not the
// table lists it.
void sub_resetfileelements(TargetNameElements& elements) { elements = TargetNameElements{}; }

}  // namespace qm::services
