using System;
using System.Runtime.Serialization;

namespace VantuEngine
{
    // The exception class of the engine interface.
    [Serializable]
    public class VantuException : Exception
    {
        private const int Result = unchecked((int)0x80004003);

        public VantuException() : base("A Vantu engine error occurred.")
        {
            HResult = Result;
        }

        public VantuException(string message) : base(message)
        {
            HResult = Result;
        }

        public VantuException(string message, Exception innerException) : base(message, innerException)
        {
            HResult = Result;
        }

        protected VantuException(SerializationInfo info, StreamingContext context) : base(info, context)
        {
        }
    }
}
