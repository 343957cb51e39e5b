#include "TestMain.h"
class T : public QObject { Q_OBJECT };
WORLDPAGE_TEST_MAIN(T)
#include "tst_view_properties.moc"
