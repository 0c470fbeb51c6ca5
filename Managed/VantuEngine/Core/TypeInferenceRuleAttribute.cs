using System;

namespace VantuEngine
{
    // How compilers infer the result type of the marked method from its arguments.
    public enum TypeInferenceRules
    {
        TypeReferencedByFirstArgument,
        TypeReferencedBySecondArgument,
        ArrayOfTypeReferencedByFirstArgument,
        TypeOfFirstArgument,
    }

    [AttributeUsage(AttributeTargets.Method)]
    public class TypeInferenceRuleAttribute : Attribute
    {
        private readonly string _rule;

        public TypeInferenceRuleAttribute(TypeInferenceRules rule) : this(rule.ToString())
        {
        }

        public TypeInferenceRuleAttribute(string rule)
        {
            _rule = rule;
        }

        public override string ToString()
        {
            return _rule;
        }
    }
}
