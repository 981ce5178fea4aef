/*
 * Declares a gMock double of CQVZOProcInterface with one mocked override for each interface
 * member, so page tests can script each host answer and count or order the calls a page makes.
 */
#pragma once
// A host for page tests: every operation mocked, with the interface's own defaults unless
// a test says otherwise.
#include <gmock/gmock.h>

#include "framework/QVZOProcBase.h"
#include "framework/QVZOProcInterface.h"

namespace frameworktest {

// A member with no ON_CALL or EXPECT_CALL action returns gMock's default value, so int answers are
// 0 and void members do nothing.
class MockHost : public CQVZOProcInterface {
public:
    MOCK_METHOD(int, iFireCommunication, (void*), (override));
    MOCK_METHOD(int, iGotoProcedure, (int), (override));
    MOCK_METHOD(int, iLaunchDovazoz, (QVZOLAUNCHINFO*, int), (override));
    MOCK_METHOD(int, iLaunchExpression, (QVZOLAUNCHINFO*, int), (override));
    MOCK_METHOD(int, iLaunchWeb, (QVZOLAUNCHINFO*, int), (override));
    MOCK_METHOD(platform::win::HWND, iGetMainHWND, (), (override));
    MOCK_METHOD(int, iDropMenu, (panel::CContent*, int), (override));
    MOCK_METHOD(int, iHelpMenu, (panel::CContent*, int), (override));
    MOCK_METHOD(int, iReadyToExit, (), (override));
    MOCK_METHOD(void, iLoadMainString, (int, char*, int), (override));
    MOCK_METHOD(void, iRegistSubproc, (CQVZOProcBase*), (override));
    MOCK_METHOD(void, iReleaseSubproc, (CQVZOProcBase*), (override));
    MOCK_METHOD(void, iDropSystemMenu, (), (override));
    MOCK_METHOD(void, iPostExit, (), (override));
};

}  // namespace frameworktest
