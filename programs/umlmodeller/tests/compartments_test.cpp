// The class box's compartments: the lines written for a class and the lines typed read back.
#include "programs/umlmodeller/compartments.h"

#include "libs/umlmodel/tests/uml_test_support.h"
#include "libs/umlmodel/umlmodel.h"

#include <string>
#include <vector>

namespace {

class CompartmentsTest : public UmlModelTest {
protected:
    void SetUp() override {
        UmlModelTest::SetUp();
        model_ = CMModel::newModel();
        root_ = model_->getRootCategory();
        cls_ = NamedClass(root_, "Order");
    }
    void TearDown() override {
        model_->close();
        UmlModelTest::TearDown();
    }
    std::vector<std::string> Attributes() const {
        std::vector<std::string> out;
        for (int i = 0; i < cls_->getAttributesCount(); ++i) {
            const CMAttribute* a = cls_->getAttributeAt(i);
            out.push_back(std::string(a->getType()) + "|" + std::string(a->getName()));
        }
        return out;
    }
    std::vector<std::string> Operations() const {
        std::vector<std::string> out;
        for (int i = 0; i < cls_->getOperationsCount(); ++i) out.push_back(std::string(cls_->getOperationAt(i)->getName()));
        return out;
    }

    CMModel* model_ = nullptr;
    CMCategory* root_ = nullptr;
    CMClass* cls_ = nullptr;
};

TEST_F(CompartmentsTest, AttributeLines_GiveNameAndType) {
    struct Case {
        const char* text;
        std::vector<std::string> attributes;
    } cases[] = {
        {"x", {"int|x"}},
        {"float : y", {"float|y"}},
        {" \tdouble:z \r\n\r\nw\n", {"double|z", "int|w"}},
        {"\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParseAttributeText(cls_, c.text);
        EXPECT_EQ(Attributes(), c.attributes);
    }
}

TEST_F(CompartmentsTest, AttributeLines_KeepNamedAttributes_AndDeleteTheOthers) {
    ParseAttributeText(cls_, "int : a\r\nint : b\r\nint : c");
    CMAttribute* b = cls_->getAttributeAt(1);
    b->setDocumentation("kept");
    ParseAttributeText(cls_, "long : b");
    ASSERT_EQ(Attributes(), std::vector<std::string>{"long|b"});
    EXPECT_EQ(cls_->getAttributeAt(0), b);
    EXPECT_STREQ(b->getDocumentation(), "kept");
    EXPECT_EQ(b->getScope(), 1) << "made public when the line added it";
    EXPECT_STREQ(AttributeCompartment(cls_), "long : b");
}

TEST_F(CompartmentsTest, OperationLine_WithoutParentheses_IsNamedWithThem) {
    ParseOperationText(cls_, "run");
    ASSERT_EQ(Operations(), std::vector<std::string>{"run( )"});
    EXPECT_EQ(cls_->getOperationAt(0)->getScope(), 1);
    EXPECT_STREQ(OperationCompartment(cls_), " run( )");
}

TEST_F(CompartmentsTest, OperationShownWithReturnTypeAndParameters_LeftUnchanged_KeepsEverything) {
    CMOperation* f = cls_->addOperation("f");
    f->setReturnType("int");
    f->addNewParameter("a");
    f->addNewParameter("b")->setType("char");
    f->setDocumentation("counts");
    f->setPrecondition("ready");
    f->setPostcondition("done");
    ASSERT_STREQ(OperationCompartment(cls_), "int f(int a, char b)");
    // The box's text with a new line typed under it.
    ParseOperationText(cls_, "int f(int a, char b)\r\nrun");
    ASSERT_EQ(Operations(), (std::vector<std::string>{"f", "run( )"}));
    EXPECT_EQ(cls_->getOperationAt(0), f);
    ASSERT_EQ(f->getParametersCount(), 2);
    EXPECT_STREQ(f->getParameterAt(1)->getName(), "b");
    EXPECT_STREQ(f->getParameterAt(1)->getType(), "char");
    EXPECT_STREQ(f->getDocumentation(), "counts");
    EXPECT_STREQ(f->getPrecondition(), "ready");
    EXPECT_STREQ(f->getPostcondition(), "done");
}

TEST_F(CompartmentsTest, OperationRetyped_IsMatchedByName_AndTakesTheNewSignature) {
    CMOperation* f = cls_->addOperation("f");
    f->setReturnType("int");
    f->addNewParameter("a");
    f->setDocumentation("counts");
    ParseOperationText(cls_, "long f(int a, float c)");
    ASSERT_EQ(cls_->getOperationsCount(), 1);
    EXPECT_EQ(cls_->getOperationAt(0), f);
    EXPECT_STREQ(f->getReturnType(), "long");
    ASSERT_EQ(f->getParametersCount(), 2);
    EXPECT_STREQ(f->getParameterAt(1)->getType(), "float");
    EXPECT_STREQ(f->getParameterAt(1)->getName(), "c");
    EXPECT_STREQ(f->getDocumentation(), "counts");
    // A line removed removes its operation.
    ParseOperationText(cls_, "run");
    EXPECT_EQ(Operations(), std::vector<std::string>{"run( )"});
}

}  // namespace
